# The Debian packages Varnelo needs, each listed once. Sourced by the other scripts.

BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libjpeg-dev libpng-dev zlib1g-dev libhwy-dev
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev
  xvfb xauth xdotool xclip openbox imagemagick poppler-utils desktop-file-utils
)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
BENCH_PACKAGES=(libopencv-imgproc-dev mate-backgrounds)

# Installs whichever of the named packages are missing.
install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
