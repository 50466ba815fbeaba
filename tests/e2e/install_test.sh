#!/usr/bin/env bash
# `cmake --install --strip` into a temporary prefix: the program, stripped, with its catalogue
# and data/ in PREFIX/lib/quorlen, PREFIX/bin/quorlen, a valid desktop entry and its icon in the
# hicolor theme, every one of them listed in the install manifest. The program started as the
# desktop entry says, from another folder, finds its catalogue through the link, shows a typed
# word, and ends with status 0 on Escape. Then the uninstall script, and under DESTDIR a plain
# `xargs rm` of the manifest, leave no file behind.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
build=$(dirname "$bin")
source_dir=$(realpath "$(dirname "$0")/../..")

# Installed as the one component every rule is in, so that the manifest goes to
# install_manifest_Unspecified.txt and a developer's own install_manifest.txt in the build folder
# (what the uninstall target reads) is left alone.
manifest=$build/install_manifest_Unspecified.txt
install_into() {
  cmake --install "$build" --component Unspecified --strip "$@" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
}
# files_under DIR: every file and link in DIR, sorted, without DIR before them.
files_under() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort); }

prefix=$E2E_TMP/prefix
install_into --prefix "$prefix"
lib=$prefix/lib/quorlen
for f in quorlen manifest data/fonts/default/default.fnt data/fonts/default/default_0.png \
  data/music/grabthem.ogg data/sounds/beep1.ogg; do
  [ -f "$lib/$f" ] || e2e_fail "$lib/$f was not installed"
done
[ -x "$prefix/bin/quorlen" ] || e2e_fail "no $prefix/bin/quorlen to start"
if readelf -S "$lib/quorlen" | grep -q '\.debug_'; then
  e2e_fail "the installed program keeps its debug information"
fi
listed=$(sed "s|^$prefix||" "$manifest" | sort)
[ "$(files_under "$prefix")" = "$listed" ] ||
  e2e_fail "the manifest does not list what was installed: $(diff <(files_under "$prefix") \
    <(echo "$listed"))"

entry=$prefix/share/applications/quorlen.desktop
[ -f "$entry" ] || e2e_fail "no desktop entry"
desktop-file-validate "$entry" || e2e_fail "the desktop entry is not valid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$exec_line" = "$prefix/bin/quorlen" ] || e2e_fail "the desktop entry starts \"$exec_line\""
[ "$icon_name" = quorlen ] || e2e_fail "the desktop entry names its icon \"$icon_name\""
icon=$prefix/share/icons/hicolor/256x256/apps/$icon_name.png
[ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG 256x256" ] ||
  e2e_fail "the desktop entry's icon \"$icon\" is not a 256x256 PNG"

e2e_start_display 1280x720
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_launch "$exec_line"
sleep 0.5
e2e_screenshot "$E2E_SHOTS/install_before.png"
e2e_word "circle"
sleep 0.6
e2e_screenshot "$E2E_SHOTS/install_circle.png"
n=$(compare -metric AE "$E2E_SHOTS/install_before.png" "$E2E_SHOTS/install_circle.png" null: 2>&1 |
  cut -d' ' -f1 || true)
awk -v n="$n" 'BEGIN { exit !(n + 0 > 500) }' || e2e_fail "\"circle\" did not change the picture ($n pixels)"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Escape ended with status $E2E_STATUS"
if grep -q "catalogue" "$E2E_STDOUT"; then e2e_fail "the installed program did not read its catalogue"; fi

cmake -DMANIFEST="$manifest" -P "$source_dir/cmake/uninstall.cmake" >"$E2E_TMP/uninstall.log" 2>&1 ||
  e2e_fail "the uninstall failed: $(tail -n 5 "$E2E_TMP/uninstall.log")"
[ -z "$(files_under "$prefix")" ] || e2e_fail "the uninstall left $(files_under "$prefix")"
[ ! -e "$lib" ] || e2e_fail "the uninstall left $lib"

dest=$E2E_TMP/dest
DESTDIR=$dest install_into --prefix /usr/local
[ -L "$dest/usr/local/bin/quorlen" ] || e2e_fail "no link under DESTDIR"
[ "$(files_under "$dest")" = "$(sort "$manifest")" ] ||
  e2e_fail "under DESTDIR, the manifest does not list what was installed"
(cd "$dest" && sed 's|^/||' "$manifest" | xargs rm)
[ -z "$(files_under "$dest")" ] || e2e_fail "xargs rm of the manifest left $(files_under "$dest")"
echo "install test passed"
