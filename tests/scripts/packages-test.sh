#!/usr/bin/env bash
# install_packages (scripts/packages.sh) with stand-ins for id, dpkg-query, sudo and apt-get:
# it installs what is missing as root or through a sudo that runs without asking; otherwise it
# names the one command to run and ends the script with status 1, having run nothing. The
# command it names installs the packages on a machine whose package lists are empty.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bin="$work/bin"
mkdir -p "$bin"
for tool in grep env true; do ln -s "$(type -P "$tool")" "$bin/$tool"; done
cat >"$bin/id" <<'END'
#!/bin/bash
echo "$FAKE_UID"
END
cat >"$bin/dpkg-query" <<'END'
#!/bin/bash
for package in $FAKE_INSTALLED; do [ "$package" = "${!#}" ] && echo 'install ok installed'; done
exit 0
END
# Its package lists are empty, as on a new machine, until an update reads them.
cat >"$bin/apt-get" <<'END'
#!/bin/bash
echo "${VIA_SUDO:+sudo }${DEBIAN_FRONTEND:+$DEBIAN_FRONTEND }apt-get $*" >>"$CALLS"
case $1 in
update) : >"$LISTS" ;;
install) [ -e "$LISTS" ] || { echo "E: Unable to locate package ${!#}" >&2; exit 100; } ;;
esac
exit 0
END
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get

# sudo's stand-ins: one that asks for a password (so fails under -n), one that runs.
write_sudo() {
    rm -f "$bin/sudo"
    case $1 in
    asks) printf '#!/bin/bash\n[ "$1" = -n ] && exit 1\nexec "$@"\n' >"$bin/sudo" ;;
    runs) printf '#!/bin/bash\n[ "$1" = -n ] && shift\nVIA_SUDO=1 exec "$@"\n' >"$bin/sudo" ;;
    none) return 0 ;;
    esac
    chmod +x "$bin/sudo"
}

failed=0
# uid | sudo | installed | status | a line the output must hold ("" for none) | apt-get calls, ";"-separated
cases=(
    "0|none||0||apt-get update -qq;noninteractive apt-get install -y -qq --no-install-recommends pkga pkgb"
    "1000|runs||0||sudo apt-get update -qq;sudo noninteractive apt-get install -y -qq --no-install-recommends pkga pkgb"
    "1000|none|pkga|1|  apt-get update && apt-get install --no-install-recommends pkgb|"
    "1000|asks||1|  sudo apt-get update && sudo apt-get install --no-install-recommends pkga pkgb|"
    "1000|none|pkga pkgb|0||"
)
for row in "${cases[@]}"; do
    IFS='|' read -r uid sudo installed status line calls <<<"$row"
    write_sudo "$sudo"
    : >"$work/calls"
    rm -f "$work/lists"
    got=0
    output=$(env -i PATH="$bin" FAKE_UID="$uid" FAKE_INSTALLED="$installed" CALLS="$work/calls" LISTS="$work/lists" /bin/bash -c \
        'set -euo pipefail; source "$0"; install_packages pkga pkgb; echo "went on"' "$root/scripts/packages.sh" 2>&1) || got=$?
    expected_calls=$(tr ';' '\n' <<<"$calls" | grep -v '^$' || true)
    problem=""
    [ "$got" -eq "$status" ] || problem="status $got, not $status"
    [ -z "$line" ] || grep -qxF -- "$line" <<<"$output" || problem="$problem; no line \"$line\""
    [ "$(cat "$work/calls")" = "$expected_calls" ] || problem="$problem; apt-get ran as: $(cat "$work/calls")"
    if [ "$status" -eq 0 ]; then
        grep -qxF "went on" <<<"$output" || problem="$problem; the script did not go on"
    else
        ! grep -qxF "went on" <<<"$output" || problem="$problem; the script went on"
    fi
    # The command the output names, run as the user would, from empty package lists.
    named=$(sed -n 's/^  //p' <<<"$output")
    if [ -n "$named" ]; then
        rm -f "$work/lists"
        ran=$(env -i PATH="$bin" CALLS=/dev/null LISTS="$work/lists" /bin/bash -c "$named" 2>&1) ||
            problem="$problem; the command named fails: $ran"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL [$row]: ${problem#; }"
        echo "$output" | sed 's/^/    /'
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "install_packages: every case passed"
exit "$failed"
