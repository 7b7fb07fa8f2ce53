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
CLANG_PACKAGES=(clang)  # scripts/test's compile-only build, and the fuzzer
FUZZ_PACKAGES=(libclang-rt-14-dev)
BENCH_PACKAGES=(libopencv-imgproc-dev mate-backgrounds)

# Installs whichever of the named packages are missing: as root, or through sudo where it runs
# without asking; otherwise ends the script with the command to run, which reads the package
# lists first, as a machine whose lists are empty knows no package.
install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      refuse_install "there is no sudo. As root, run:" \
        "apt-get update && apt-get install --no-install-recommends ${missing[*]}" "${missing[@]}"
    elif ! sudo -n true 2>/dev/null; then
      refuse_install "sudo cannot run here without asking. Run:" \
        "sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}" "${missing[@]}"
    fi
    sudo=(sudo -n)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Ends the script: refuse_install WHY COMMAND PACKAGE...
refuse_install() {
  local why=$1 command=$2
  shift 2
  {
    echo "These Debian packages are missing: $*"
    echo "Installing them needs root, and $why"
    echo "  $command"
    echo "then start this script again."
  } >&2
  exit 1
}
