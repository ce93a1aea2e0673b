#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the layout, the service written for that prefix, an
# installed trainer and kr working in the user's data folder (and never in the prefix), a clear
# error when that folder cannot be made, and an edited settings file kept by a reinstall.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/kr1-trainer bin/kr bin/kr-server bin/rm-sim bin/kr-load bin/rm-scope \
         share/kr1-trainer/Img/Photo/lamp_A.bmp share/kr1-trainer/help/UAS_CHECK.txt \
         share/kr1-trainer/Print/ReadFrom.txt etc/kr1-trainer/Recycling/UUV2.txt \
         etc/kr1-trainer/plans/lesson_1.txt \
         share/kr1-trainer/ReadWrite share/kr1-server/map.dat share/kr1-server/config/zon-k.txt \
         share/applications/kr1-trainer.desktop share/applications/kr1-server.desktop \
         share/icons/hicolor/16x16/apps/kr1-trainer.png share/icons/hicolor/256x256/apps/kr1-server.png \
         share/icons/hicolor/scalable/apps/kr1-trainer.svg share/man/man1/kr1-trainer.1.gz \
         share/man/man1/kr.1.gz share/man/man1/kr-server.1.gz share/doc/kr1-server/copyright \
         share/doc/kr1-desktop/copyright etc/default/kr1-server \
         lib/systemd/system/kr1-server.service; do
    [ -e "$prefix/$f" ] || fail "missing $f"
done
find "$prefix" -name .keep | grep -q . && fail "placeholder files installed"
unit=$prefix/lib/systemd/system/kr1-server.service
grep -qx "ExecStart=$prefix/bin/kr-server --port \${KR_PORT} \$KR_OPTIONS" "$unit" ||
    fail "unit does not run $prefix/bin/kr-server: $(grep ExecStart "$unit")"
grep -qx "EnvironmentFile=-$prefix/etc/default/kr1-server" "$unit" || fail "unit's settings path"

before=$(find "$prefix" -printf '%p %s %T@\n' | sort)
export QT_QPA_PLATFORM=offscreen HOME=$work/home
unset XDG_DATA_HOME
"$prefix/bin/kr1-trainer" --quit-after 100 2>/dev/null || fail "installed trainer did not start"
[ -e "$HOME/.local/share/kr1-trainer/Print/64.txt" ] || fail "trainer did not run in its tree"
cmp -s "$HOME/.local/share/kr1-trainer/Recycling/UUV2.txt" \
    "$prefix/etc/kr1-trainer/Recycling/UUV2.txt" || fail "outcome file not copied"
for f in Img help; do
    [ -e "$HOME/.local/share/kr1-trainer/$f" ] && fail "the installed $f was copied"
done
"$prefix/bin/kr" --headless --port 0 2>/dev/null && fail "kr accepted port 0"
[ -e "$HOME/.local/share/kr1-server/map.dat" ] && fail "kr prepared its folder before checking options"
"$prefix/bin/kr-server" --port 0 2>/dev/null && fail "kr-server accepted port 0"
[ -e "$HOME/.local/share/kr1-server/map.dat" ] && fail "kr-server prepared its folder before checking options"
XDG_DATA_HOME=$work/taken
touch "$XDG_DATA_HOME"
export XDG_DATA_HOME
if "$prefix/bin/kr1-trainer" --quit-after 100 2>"$work/err"; then fail "started without a folder"; fi
grep -q "cannot prepare the working folder $work/taken/kr1-trainer" "$work/err" ||
    fail "unclear error: $(cat "$work/err")"
[ "$(find "$prefix" -printf '%p %s %T@\n' | sort)" = "$before" ] || fail "the prefix was written"

echo "KR_PORT=3000" >"$prefix/etc/default/kr1-server"
cmake --install "$build" --prefix "$prefix" --component server >/dev/null
grep -qx "KR_PORT=3000" "$prefix/etc/default/kr1-server" || fail "reinstall replaced the settings"
printf '0\r\n' >"$prefix/etc/kr1-trainer/Recycling/UUV2.txt"
cmake --install "$build" --prefix "$prefix" --component trainerdata >/dev/null
[ "$(head -c1 "$prefix/etc/kr1-trainer/Recycling/UUV2.txt")" = 0 ] ||
    fail "reinstall replaced the trainer's settings"
echo "install test passed"
