#!/usr/bin/env bash
# The user reads one name for the program: no translatable string of the sources, no entry of a
# catalog (its original and its translation) and no compiled catalog of the program folder names
# the program's former name. Internal names (file-name prefixes such as "_plovex_video_", resource
# ids such as "bitmapPlovexTitleBar") are not texts a user reads and are not checked.
# Usage: check_product_name.sh SOURCE_DIR PROGRAM_DIR
set -u
src="$1"
bin="$2"
old='\bPlovex\b'
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0

bash "$src/tools/i18n/extract-strings.sh" "$tmp/veilpix.pot" || { echo "string extraction failed"; exit 1; }
if grep -nP "$old" "$tmp/veilpix.pot"; then echo "translatable source strings name the former name"; status=1; fi

# Any other string literal of the sources (texts shown without a catalog).
if grep -rnP --include='*.cpp' --include='*.h' "\"[^\"]*$old[^\"]*\"" "$src/src"; then
  echo "source strings name the former name"; status=1
fi

for code in de en es fr it pt ru zh; do
  po="$src/po/$code.po"
  [ -f "$po" ] || { echo "$code: catalog po/$code.po is missing"; status=1; continue; }
  if grep -nP "$old" "$po"; then echo "$code: po/$code.po names the former name"; status=1; fi
  mo="$bin/Languages/$code/LC_MESSAGES/veilpix.mo"
  if [ ! -f "$mo" ]; then echo "$code: the compiled catalog $mo is missing (build the target catalogs)"; status=1; continue; fi
  msgunfmt "$mo" -o "$tmp/$code.po" || { echo "$code: $mo cannot be read"; status=1; continue; }
  if grep -nP "$old" "$tmp/$code.po"; then echo "$code: the compiled catalog names the former name"; status=1; fi
done
[ $status -eq 0 ] && echo "every text names the program Veilpix"
exit $status
