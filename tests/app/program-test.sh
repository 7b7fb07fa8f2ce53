#!/usr/bin/env bash
# The whole program, installed under a prefix of its own and started on a virtual X server
# with a window manager, driven by xdotool: it starts, shows its windows in English and
# German, reports a bad picture and goes on, copies, pastes and prints, and exits from the
# keyboard with status 0, leaving its settings in the file (or, where the file can't be
# written, saying so in a box and leaving the file as it was).
# Prints the time from start to the mapped window and the processor time of 10 s idling.
# Each step waits for what it needs (the window that is to have the focus, the box that is to
# appear or close, the file or clipboard that is to be written), within a bound whose end fails
# the test.
# On the asan build it also shows that every exit is clean for the address and leak checkers.
# Usage: tests/app/program-test.sh [BUILD_DIR]; screenshots land in BUILD_DIR/screenshots and
# what the program wrote to its error output in BUILD_DIR/program-stderr.txt.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/release}")
shots="$build/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)
chmod 755 "$work"
# A home of its own for all this test starts, the window manager among them; each run of the
# program has a configuration folder of its own besides.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/runtime"
pids=()
# Stops the X clients before the X server, each to its end, so that none of them is left to
# report the lost connection.
stop_x() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    pids=()
}
cleanup() {
    stop_x
    wait 2>/dev/null || true
    cp "$work/stderr" "$build/program-stderr.txt" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the command every 10 ms until it succeeds: wait_for SECONDS WHAT-IF-NOT COMMAND...
wait_for() {
    local bound=$1 what=$2
    shift 2
    local end=$(($(date +%s%N) + bound * 1000000000))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$end" ] || fail "$what (waited $bound s)"
        sleep 0.01
    done
}

# Installing gives the program, its icon, its help and a valid desktop entry.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/varnelo share/applications/varnelo.desktop share/icons/hicolor/48x48/apps/varnelo.png \
            share/varnelo/help/VarnelE.html share/varnelo/help/VarnelD.html; do
    [ -e "$prefix/$file" ] || fail "cmake --install puts no $file"
done
desktop-file-validate "$prefix/share/applications/varnelo.desktop" || fail "the desktop entry is not valid"

# An X server of its own, open to every user, so that an ordinary user's program can draw.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -ac -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

group='[1.0%20beta%204]'

# Starts the program in the background: run_program CONFIG_HOME [RUNNER...] -- [ARGS...]
run_program() {
    local config=$1; shift
    local runner=()
    while [ "$1" != "--" ]; do runner+=("$1"); shift; done
    shift
    start_ns=$(date +%s%N)
    main=""  # until the test names the new program's main window
    env XDG_CONFIG_HOME="$config" LANG=C.UTF-8 LC_ALL=C.UTF-8 ${runner[@]+"${runner[@]}"} \
        "$prefix/bin/varnelo" "$@" 2>>"$work/stderr" &
    program=$!
}

# The visible windows of that title, one a line.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
found() {
    window=$(shown "$1" | grep -vxF "${main:-none}" | tail -1 || true)
    [ -n "$window" ]
}
# Waits for a visible window of that title other than the main window (main, once the test
# has named it); sets window and mapped_ms.
wait_window() {
    wait_for 10 "no window \"$1\" appeared" found "$1"
    mapped_ms=$((($(date +%s%N) - start_ns) / 1000000))
}

gone() { ! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qxF "$1"; }
has_focus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Gives window the focus.
focus() {
    has_focus "$window" && return 0
    xdotool windowactivate "$window" 2>/dev/null || fail "window $window is gone"
    wait_for 5 "window $window does not get the focus" has_focus "$window"
}
# Sends the keys to window.
keys() {
    focus
    for key in "$@"; do xdotool key "$key"; sleep 0.3; done
}

# Answers the box in window with the key and goes back to the main window once it is gone.
answer() {
    local box=$window
    keys "$1"
    wait_for 10 "the box \"$(xdotool getwindowname "$box" 2>/dev/null)\" does not close" gone "$box"
    window=$main
}

# The clipboard holds a PNG picture of that size.
clipboard_holds() { [ "$(xclip -selection clipboard -t image/png -o 2>/dev/null | identify -format %wx%h - 2>/dev/null)" = "$1" ]; }
pdf_complete() { [ -s "$1" ] && tail -c 8 "$1" | grep -q '%%EOF'; }

shot() { sleep 0.5; import -window root "$shots/$1.png"; }

# Waits for the program's end; its status must be 0.
wait_exit() {
    for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null && fail "$1: the program did not exit"
    local status=0
    wait "$program" || status=$?
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

has() { grep -qxF "$2" "$1" || fail "the settings file lacks $2"; }

# English, from a file with hostile values: every one falls back, the rest stay.
config="$work/english"
mkdir -p "$config/Korbent"
cat >"$config/Korbent/Varnelo.conf" <<EOF
$group
Language=9
Selection=12
Sharpen=500
ScreenGamma=0
JPEGDecompMethod=5
WidthPercent=nan
HeightPercent=12.5
BorderColor=4294967295
OpenDir=@Variant(\0\0\0\x2\0\0\0\a)
IPaletteSize=300
IPaletteEntry300=5
EOF
run_program "$config" --
wait_window Varnelo
main=$window
echo "start-up to the mapped window: $mapped_ms ms"
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "processor time over 10 s of idling: $(( (after - before) * 1000 / hz )) ms ($(awk "BEGIN{printf \"%.2f\", ($after - $before) * 100 / ($hz * 10)}") % of a core)"
shot english-source
keys ctrl+Tab
shot english-result
keys alt+h f
wait_window Info
shot english-about
answer Escape
# The options dialog from the keyboard: no item of the menu bar stays highlighted behind it.
keys alt+o
wait_window Options
sleep 0.5
import -window "$main" "$work/menu-bar.png"
shot english-options
highlighted=$(convert "$work/menu-bar.png" -crop 400x16+0+4 +repage -fx 'b-r>0.25' -format '%[fx:mean]' info:)
awk "BEGIN{exit !($highlighted < 0.01)}" || fail "a menu-bar item stays highlighted behind the options dialog"
answer Escape
keys alt+f x
wait_exit english
file="$config/Korbent/Varnelo.conf"
for line in Language=9 Selection=12 Sharpen=50 ScreenGamma=1.8 JPEGDecompMethod=0 WidthPercent=50 \
            HeightPercent=12.5 BorderColor=16777215 IPaletteSize=216 IPaletteEntry300=5 \
            "OpenDir=$prefix/bin/"; do
    has "$file" "$line"
done

# German, by the stored language; the file menu is "Datei" and its exit "Beenden".
config="$work/german"
mkdir -p "$config/Korbent"
printf '%s\nLanguage=7\nSelection=12\n' "$group" >"$config/Korbent/Varnelo.conf"
convert -size 120x80 gradient:yellow-navy -fill red -draw "circle 60,40 60,60" -depth 8 "ppm:$work/road.ppm"
run_program "$config" -- "$work/road.ppm"
wait_window Varnelo
main=$window
shot german-source
keys ctrl+Tab
sleep 2
shot german-result
keys alt+d b
wait_exit german
has "$config/Korbent/Varnelo.conf" Language=7

# A picture that can't be read: its error box (English, titled Varnelo) comes first, then
# the window with an empty source.
config="$work/bad"
mkdir -p "$config"
printf 'not a picture' >"$work/bad.png"
run_program "$config" -- "$work/bad.png"
wait_window Varnelo
shot bad-picture
answer Return
wait_window Varnelo
main=$window
# The same picture through the open dialog: the error stops at the edge of the command, its box
# is titled Varnelo, and the program goes on.
keys alt+p
wait_window Open
focus
xdotool type --delay 20 "$work/bad.png"
answer Return
wait_window Varnelo
shot bad-picture-opened
answer Return
keys alt+f x
wait_exit "bad picture"
grep -qxF "OpenDir=$work" "$config/Korbent/Varnelo.conf" || fail "the folder of the bad picture is not kept"

# A picture named on the command line in bytes that are no UTF-8 opens: its result, half its
# size, reaches the clipboard.
config="$work/bytes"
mkdir -p "$config/Korbent" "$work/bytes"
printf '%s\nLanguage=9\nSelection=19\nWidthPercent=50\nHeightPercent=50\n' "$group" >"$config/Korbent/Varnelo.conf"
latin1=$(printf '%s/bytes/Bild-\344.png' "$work")
convert -size 64x48 gradient:red-blue "$latin1"
run_program "$config" -- "$latin1"
wait_window Varnelo
main=$window
sleep 2.5
keys alt+e c
wait_for 10 "the result of the picture named in bytes, 32 x 24, is not on the clipboard" clipboard_holds 32x24
keys alt+f x
wait_exit "a name in bytes"

# A settings file that can't be written, for an ordinary user: a warning box says so before
# the program ends, the file stays as it was and the exit is clean.
config="$work/locked"
mkdir -p "$config/Korbent"
printf '%s\nSharpen=7\n' "$group" >"$config/Korbent/Varnelo.conf"
locked_before=$(sha256sum <"$config/Korbent/Varnelo.conf")
runner=()
if [ "$(id -u)" -eq 0 ]; then
    install -d -m 700 -o 65534 -g 65534 "$work/nobody"
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups
            env -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$work/nobody" XDG_RUNTIME_DIR="$work/nobody")
else
    chmod 555 "$config/Korbent"
    chmod 444 "$config/Korbent/Varnelo.conf"
fi
run_program "$config" "${runner[@]}" --
wait_window Varnelo
main=$window
keys alt+f x
wait_window Warning
shot unwritable-settings
answer Return
wait_exit "unwritable settings"
[ "$(sha256sum <"$config/Korbent/Varnelo.conf")" = "$locked_before" ] || fail "the unwritable file changed"
[ "$(ls -A "$config/Korbent")" = "Varnelo.conf" ] || fail "a half-written file remains"
chmod 755 "$config/Korbent"

# The whole road: start with a picture and 8 bits optimized, change the size and the frame,
# save the result through the dialog by typing a name, close. The file holds the engine's
# stages for the stored settings.
config="$work/road"
mkdir -p "$config/Korbent"
printf '%s\nLanguage=9\nSelection=18\nSharpen=40\nBorderWidth=3\nWidthPercent=50\nHeightPercent=50\n' "$group" \
    >"$config/Korbent/Varnelo.conf"
run_program "$config" -- "$work/road.ppm"
wait_window Varnelo
main=$window
keys ctrl+Tab alt+w ctrl+a 2 5 alt+v
sleep 2.5
shot english-road-result
keys alt+a
wait_window "Save As"
shot english-save-dialog
focus
xdotool type --delay 20 "$work/road-result.bmp"
answer Return
wait_for 10 "the result was not saved" test -s "$work/road-result.bmp"
keys alt+f x
wait_exit road
has "$config/Korbent/Varnelo.conf" WidthPercent=25
has "$config/Korbent/Varnelo.conf" HeightPercent=25
has "$config/Korbent/Varnelo.conf" DoBorder=1
has "$config/Korbent/Varnelo.conf" BorderEllipse=1
has "$config/Korbent/Varnelo.conf" "SaveDir=$work"
VARNELO_PROGRAM_SOURCE="$work/road.ppm" VARNELO_PROGRAM_RESULT="$work/road-result.bmp" \
VARNELO_PROGRAM_SETTINGS="$config/Korbent/Varnelo.conf" QT_QPA_PLATFORM=offscreen \
    "$build/bin/ResultPageTest" --gtest_filter='WholeProgram.*' >"$work/compare.txt" 2>&1 ||
    { cat "$work/compare.txt"; fail "the saved result differs from the engine's stages"; }
grep -q "1 test.*PASSED\|PASSED.*1 test" "$work/compare.txt" || fail "the comparison did not run"

# The clipboard and the printer: another program reads the copied result and puts a picture
# there that is pasted as the source; the result of that source is printed to a PDF file.
# The print dialog offers print.pdf in the home.
config="$work/transfer"
mkdir -p "$config/Korbent"
printf '%s\nLanguage=9\nSelection=19\nWidthPercent=50\nHeightPercent=50\n' "$group" >"$config/Korbent/Varnelo.conf"
convert -size 300x200 gradient:red-blue "$work/transfer.png"
run_program "$config" -- "$work/transfer.png"
wait_window Varnelo
main=$window
sleep 2.5
keys alt+e c
wait_for 10 "the copied result, 150 x 100, is not on the clipboard" clipboard_holds 150x100
# Without a stored gamma, which the paste would correct as opening the file does: the page
# shows the picture's own green.
convert -size 80x60 xc:'#008000' -define png:exclude-chunks=gAMA,cHRM,sRGB "$work/green.png"
# In the foreground (-quiet, whose chatter goes nowhere), as a child of ours that ends before
# the X server.
xclip -quiet -selection clipboard -t image/png -i "$work/green.png" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 "the other program's picture is not on the clipboard" clipboard_holds 80x60
keys alt+e p
sleep 2.5
shot pasted-source
keys alt+f r
wait_window Print
shot print-dialog
answer Return
wait_for 10 "printing to a file wrote no whole PDF" pdf_complete "$HOME/print.pdf"
pdftoppm -r 20 -png "$HOME/print.pdf" "$work/printed"
centre=$(convert "$work/printed-1.png" -gravity center -crop 1x1+0+0 +repage \
    -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:)
[ "$centre" = "0,128,0" ] || fail "the printed page shows $centre in its centre, not the pasted green"
cp "$work/printed-1.png" "$shots/printed-result.png"
keys alt+f x
wait_exit transfer

# Closing the window while a computation runs stops it and ends the program cleanly.
config="$work/busy"
mkdir -p "$config/Korbent"
printf '%s\nSelection=18\nSharpen=100\nWidthPercent=150\nHeightPercent=150\nMemWarning=1024\n' "$group" \
    >"$config/Korbent/Varnelo.conf"
convert -size 3000x2000 plasma:fractal -seed 1 -depth 8 "ppm:$work/busy.ppm"
run_program "$config" -- "$work/busy.ppm"
wait_window Varnelo
main=$window
sleep 1.6
import -window root "$shots/busy-before-closing.png"
keys alt+f x
wait_exit "closing during a computation"

stop_x
echo "program test passed; screenshots in $shots"
