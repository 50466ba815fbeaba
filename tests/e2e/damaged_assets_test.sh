#!/usr/bin/env bash
# The real binary with damaged assets: the executable, its catalogue and data/ are copied to a
# fresh folder and one thing is damaged each run. A damaged font ends the process with status 1
# and one clear error text on standard error (the library's "ERROR: " texts, or the XML reader's
# and the font builder's own); damaged sounds and a damaged song play on silently; a font with
# absurd sizes draws. Files that are FIFOs or devices are refused as unreadable ones, with the
# reason. Nothing crashes or hangs.
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")

e2e_start_display 1280x720

# ends_with NAME STATUS TEXT: the copy in the named folder, started, ends within 20 s with the
# status and with the text as the first line on standard error.
ends_with() {
  local name=$1 status=$2 text=$3
  e2e_start_app "$E2E_TMP/$name/quorlen"
  e2e_wait_exit 20
  [ "$E2E_STATUS" != timeout ] || e2e_fail "$name: still running after 20 s"
  e2e_check_crash "$name"
  [ "$E2E_STATUS" = "$status" ] || e2e_fail "$name: status $E2E_STATUS, expected $status"
  local first
  first=$(head -n 1 "$E2E_STDERR")
  [ "$first" = "$text" ] || e2e_fail "$name: standard error begins \"$first\", expected \"$text\""
  e2e_log "$name: status $status, \"$text\""
}

fnt=data/fonts/default/default.fnt
png=data/fonts/default/default_0.png
tab=$'\t'

# The font's page, cut short.
dir=$(e2e_copy_program "$bin" truncated_png)
truncate -s 200 "$dir/$png"
ends_with truncated_png 1 "ERROR: Cannot set font to \"default\", the page picture $png of $fnt cannot be read: The image file \"$png\" is damaged or truncated: Read Error"

# An empty catalogue: no font at all.
dir=$(e2e_copy_program "$bin" empty_catalogue)
: >"$dir/manifest"
ends_with empty_catalogue 1 'ERROR: Cannot set font to "default", no TTF or Bitmap Font found.'

# The description's catalogue line without its path: the line is skipped, so no font.
dir=$(e2e_copy_program "$bin" line_without_path)
sed -i "s#^$fnt$tab\\([A-Z]*\\)$tab.*#$fnt$tab\\1$tab#" "$dir/manifest"
grep -q "^$fnt${tab}TEXT$tab\$" "$dir/manifest" || e2e_fail "line_without_path: the catalogue was not changed"
ends_with line_without_path 1 'ERROR: Cannot set font to "default", no TTF or Bitmap Font found.'

# The page's catalogue line without its path.
dir=$(e2e_copy_program "$bin" page_line_without_path)
sed -i "s#^$png$tab\\([A-Z]*\\)$tab.*#$png$tab\\1$tab#" "$dir/manifest"
ends_with page_line_without_path 1 "ERROR: Cannot set font to \"default\", the page picture $png of $fnt is missing."

# A catalogue line whose path names a file that is not there.
dir=$(e2e_copy_program "$bin" path_to_nothing)
rm "$dir/$fnt"
ends_with path_to_nothing 1 "ERROR: Cannot set font to \"default\", its description $fnt cannot be read: Cannot read the text asset \"$fnt\": No such file or directory"

# A font description that is not well-formed XML: the reader's own text.
dir=$(e2e_copy_program "$bin" broken_xml)
printf '<font><info face="default"' >"$dir/$fnt"
ends_with broken_xml 1 "Error parsing start element tag"

# A glyph entry with no character code: the builder's own text.
dir=$(e2e_copy_program "$bin" char_without_code)
sed -i '0,/<char id="33"/s//<char/' "$dir/$fnt"
ends_with char_without_code 1 "Invalid font xml data!"

# A catalogue that is a FIFO with no writer: read as one that cannot be read, not waited on.
dir=$(e2e_copy_program "$bin" fifo_catalogue)
rm "$dir/manifest"
mkfifo "$dir/manifest"
ends_with fifo_catalogue 1 'ERROR: Cannot set font to "default", no TTF or Bitmap Font found.'
grep -q 'could not read the asset catalogue "manifest": not a regular file$' "$E2E_STDOUT" ||
  e2e_fail "fifo_catalogue: standard output does not say why the catalogue could not be read"

# A catalogue beyond the size bound (65 MB, sparse): refused with the reason, nothing read.
dir=$(e2e_copy_program "$bin" oversize_catalogue)
truncate -s 65M "$dir/manifest"
ends_with oversize_catalogue 1 'ERROR: Cannot set font to "default", no TTF or Bitmap Font found.'
grep -q 'could not read the asset catalogue "manifest": larger than 64 MB$' "$E2E_STDOUT" ||
  e2e_fail "oversize_catalogue: standard output does not say why the catalogue could not be read"

# The font's description a FIFO: the same as a description that is not there.
dir=$(e2e_copy_program "$bin" fifo_description)
rm "$dir/$fnt"
mkfifo "$dir/$fnt"
ends_with fifo_description 1 "ERROR: Cannot set font to \"default\", its description $fnt cannot be read: Cannot read the text asset \"$fnt\": not a regular file"

# The font's page an endless device: refused before a byte is read.
dir=$(e2e_copy_program "$bin" device_page)
ln -sf /dev/zero "$dir/$png"
ends_with device_page 1 "ERROR: Cannot set font to \"default\", the page picture $png of $fnt cannot be read: Cannot open the image file \"$png\": not a regular file"

# plays_on NAME WORDS...: the copy in the named folder starts, takes the typed words without
# ending, and quits with status 0 on Escape, with no error on standard error.
plays_on() {
  local name=$1
  shift
  e2e_launch "$E2E_TMP/$name/quorlen"
  sleep 0.3
  for w in "$@"; do
    e2e_word "$w"
    sleep 0.3
    e2e_alive "$E2E_APP_PID" || e2e_fail "$name: the program ended after \"$w\""
  done
  e2e_key Escape
  e2e_wait_exit 10
  e2e_check_crash "$name"
  [ "$E2E_STATUS" = 0 ] || e2e_fail "$name: status $E2E_STATUS after Escape, expected 0"
  if grep -q "ERROR" "$E2E_STDERR"; then e2e_fail "$name: an error on standard error"; fi
  e2e_log "$name: played on, status 0 on Escape"
}

# Zero-byte sounds and song: the toy starts, beeps and plays its music silently, and quits
# cleanly on Escape.
dir=$(e2e_copy_program "$bin" zero_byte_ogg)
for f in "$dir"/data/sounds/*.ogg "$dir"/data/music/*.ogg; do : >"$f"; done
plays_on zero_byte_ogg circle music many spin music

# Sounds that are FIFOs and a song that is an endless device: silent, as if they were missing.
dir=$(e2e_copy_program "$bin" odd_ogg)
for f in "$dir"/data/sounds/*.ogg; do rm "$f" && mkfifo "$f"; done
for f in "$dir"/data/music/*.ogg; do ln -sf /dev/zero "$f"; done
plays_on odd_ogg circle music many spin music

# Glyph advances of a million pixels: the credits and the game draw (their pictures no larger
# than the screen can show), and Escape still ends the toy at once.
dir=$(e2e_copy_program "$bin" absurd_advances)
sed -i 's/xadvance="[0-9]*"/xadvance="1000000"/g' "$dir/$fnt"
grep -q 'xadvance="1000000"' "$dir/$fnt" || e2e_fail "absurd_advances: the description was not changed"
plays_on absurd_advances credits game many circle

echo "damaged assets test passed"
