#!/usr/bin/env bash
# `cmake --install --strip` into a temporary prefix whose name holds a space and a quote: the
# program, stripped, with its catalogue and data/ in PREFIX/lib/quorlen, PREFIX/bin/quorlen, a
# valid desktop entry whose Exec line is quoted, and its icon in the hicolor theme in 256x256 and
# 48x48, every one of them listed in the install manifest; the theme's cache, made before, is
# made again with the icon. The program started as the desktop entry says, from another folder,
# finds its catalogue through the link, shows a typed word, and ends with status 0 on Escape.
# Then the uninstall script leaves no file behind, and run again says there was nothing to
# remove; under DESTDIR (the cache left alone) the README's `xargs -d '\n' rm -f` of the
# manifest leaves no file either.
# First the desktop entry alone, for prefixes with every kind of character the Desktop Entry
# rules reserve: its Exec line as those rules write it, valid, and (but where a '%' is in it, see
# below) started by GLib as the program at that path.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
build=$(dirname "$bin")
source_dir=$(realpath "$(dirname "$0")/../..")

# Each case: a prefix's last folder, then the Exec line for the program in it, ROOT standing for
# the folder the prefix is in. GLib takes a path in quotes apart as a shell would, after the
# file's own escapes (\\ for a backslash, \n, \t); and it reads %% as % when it starts the
# program, but not when it loads the file, where it looks for the program by the path with %%
# still in it, so it refuses an entry for a program whose path holds a '%', however written.
# Those cases check the written line only. (No case has a backslash: CMake takes one in a path
# for a folder separator.)
exec_cases=(
  plain 'ROOT/plain/bin/quorlen'
  'My Games' '"ROOT/My Games/bin/quorlen"'
  "Tom's \$5" "\"ROOT/Tom's \\\\\$5/bin/quorlen\""
  'say "hi" `now`' '"ROOT/say \\"hi\\" \\`now\\`/bin/quorlen"'
  $'tab\there' '"ROOT/tab\there/bin/quorlen"'
  $'two\nlines' '"ROOT/two\nlines/bin/quorlen"'
  'a&b;c<d>e|f*?#~(g)' '"ROOT/a&b;c<d>e|f*?#~(g)/bin/quorlen"'
  '100%' 'ROOT/100%%/bin/quorlen'
  '50% off' '"ROOT/50%% off/bin/quorlen"'
)
root=$E2E_TMP/exec
mark=$E2E_TMP/started
for ((i = 0; i < ${#exec_cases[@]}; i += 2)); do
  name=${exec_cases[i]}
  want=${exec_cases[i + 1]//ROOT/$root}
  prefix=$root/$name
  mkdir -p "$prefix/bin"
  # A stand-in for the program that writes down the path it was started by.
  printf '#!/bin/sh\nprintf %%s "$0" >"$QUORLEN_TEST_MARK"\n' >"$prefix/bin/quorlen"
  chmod +x "$prefix/bin/quorlen"
  cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DQUORLEN_SOURCE_DIR="$source_dir" \
    -P "$source_dir/cmake/install_desktop_entry.cmake" >"$E2E_TMP/entry.log" 2>&1 ||
    e2e_fail "prefix \"$name\": the desktop entry was not written: $(cat "$E2E_TMP/entry.log")"
  entry=$prefix/share/applications/quorlen.desktop
  got=$(sed -n 's/^Exec=//p' "$entry")
  [ "$got" = "$want" ] || e2e_fail "prefix \"$name\": the entry says Exec=$got, not Exec=$want"
  desktop-file-validate "$entry" || e2e_fail "prefix \"$name\": the desktop entry is not valid"
  case $name in *%*) continue ;; esac
  rm -f "$mark"
  QUORLEN_TEST_MARK=$mark gio launch "$entry" 2>"$E2E_TMP/gio.log" ||
    e2e_fail "prefix \"$name\": GLib does not start the entry: $(cat "$E2E_TMP/gio.log")"
  for _ in $(seq 200); do [ -s "$mark" ] && break; sleep 0.05; done
  [ "$(cat "$mark" 2>/dev/null)" = "$prefix/bin/quorlen" ] ||
    e2e_fail "prefix \"$name\": GLib started \"$(cat "$mark" 2>/dev/null)\", not the program"
done

# Installed as the one component every rule is in, so that the manifest goes to
# install_manifest_Unspecified.txt and a developer's own install_manifest.txt in the build folder
# (what the uninstall target reads) is left alone.
manifest=$build/install_manifest_Unspecified.txt
install_into() {
  cmake --install "$build" --component Unspecified --strip "$@" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
}
# The hicolor theme's cache, which the install makes again where there is one and is not its own.
theme_cache=share/icons/hicolor/icon-theme.cache
# files_under DIR: every file and link in DIR, sorted, without DIR before them, but the cache.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) ! -path "*/$theme_cache" | sed 's|^\.||' | sort)
}
# old_cache PREFIX: a cache of PREFIX's hicolor theme, dated long ago, made when it held another
# icon (gtk-update-icon-cache makes none for a theme with no icon), which is gone since.
old_cache() {
  local theme=$1/share/icons/hicolor
  mkdir -p "$theme/16x16/apps"
  convert -size 16x16 xc:red "$theme/16x16/apps/other.png"
  gtk-update-icon-cache -q -t -f "$theme"
  rm "$theme/16x16/apps/other.png"
  [ -f "$1/$theme_cache" ] || e2e_fail "gtk-update-icon-cache made no cache in $theme"
  touch -d 2000-01-01 "$1/$theme_cache"
}
# Newer than that, older than any cache made by the install.
touch -d 2000-01-02 "$E2E_TMP/long_ago"
# listed_under PREFIX: the manifest's lines that start with PREFIX, without it, sorted.
listed_under() {
  P=$1 awk 'index($0, ENVIRON["P"]) == 1 { print substr($0, length(ENVIRON["P"]) + 1) }' \
    "$manifest" | sort
}

prefix="$E2E_TMP/Tom's Games"
old_cache "$prefix"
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
outside=$(P=$prefix awk 'index($0, ENVIRON["P"]) != 1' "$manifest")
[ -z "$outside" ] || e2e_fail "the manifest lists files outside $prefix: $outside"
[ "$(files_under "$prefix")" = "$(listed_under "$prefix")" ] ||
  e2e_fail "the manifest does not list what was installed: $(diff <(files_under "$prefix") \
    <(listed_under "$prefix"))"

entry=$prefix/share/applications/quorlen.desktop
[ -f "$entry" ] || e2e_fail "no desktop entry"
desktop-file-validate "$entry" || e2e_fail "the desktop entry is not valid"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$exec_line" = "\"$prefix/bin/quorlen\"" ] || e2e_fail "the desktop entry says Exec=$exec_line"
[ "$icon_name" = quorlen ] || e2e_fail "the desktop entry names its icon \"$icon_name\""
for size in 256x256 48x48; do
  icon=$prefix/share/icons/hicolor/$size/apps/$icon_name.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG $size" ] ||
    e2e_fail "the desktop entry's icon \"$icon\" is not a $size PNG"
  grep -aq "$size/apps" "$prefix/$theme_cache" ||
    e2e_fail "the icon theme's cache does not list $size/apps: $(cat "$E2E_TMP/install.log")"
done
[ "$prefix/$theme_cache" -nt "$E2E_TMP/long_ago" ] ||
  e2e_fail "the icon theme's cache was not made again: $(cat "$E2E_TMP/install.log")"
grep -aq "$icon_name" "$prefix/$theme_cache" || e2e_fail "the icon theme's cache has no $icon_name"

e2e_start_display 1280x720
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_launch "$prefix/bin/quorlen"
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

uninstall() {
  cmake -DMANIFEST="$manifest" -P "$source_dir/cmake/uninstall.cmake" >"$E2E_TMP/uninstall.log" 2>&1 ||
    e2e_fail "the uninstall failed: $(tail -n 5 "$E2E_TMP/uninstall.log")"
}
uninstall
[ -z "$(files_under "$prefix")" ] || e2e_fail "the uninstall left $(files_under "$prefix")"
[ ! -e "$lib" ] || e2e_fail "the uninstall left $lib"
if grep -q "Nothing to remove" "$E2E_TMP/uninstall.log"; then
  e2e_fail "the uninstall says there was nothing to remove, having removed it all"
fi
uninstall
grep -q "Nothing to remove" "$E2E_TMP/uninstall.log" ||
  e2e_fail "the uninstall run again did not say that nothing was there: $(cat "$E2E_TMP/uninstall.log")"

dest=$E2E_TMP/dest
old_cache "$dest/opt/My Games"
DESTDIR=$dest install_into --prefix "/opt/My Games"
[ -L "$dest/opt/My Games/bin/quorlen" ] || e2e_fail "no link under DESTDIR"
[ "$(files_under "$dest")" = "$(sort "$manifest")" ] ||
  e2e_fail "under DESTDIR, the manifest does not list what was installed: $(diff \
    <(files_under "$dest") <(sort "$manifest"))"
[ ! "$dest/opt/My Games/$theme_cache" -nt "$E2E_TMP/long_ago" ] ||
  e2e_fail "under DESTDIR, the icon theme's cache was made again"
(cd "$dest" && sed 's|^/||' "$manifest" | xargs -d '\n' rm -f)
[ -z "$(files_under "$dest")" ] || e2e_fail "xargs rm of the manifest left $(files_under "$dest")"
echo "install test passed"
