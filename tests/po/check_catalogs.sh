#!/usr/bin/env bash
# Lists every string of the program that a catalog lacks or leaves untranslated (or fuzzy), for
# each of the interface languages, and fails when there is any.
set -u
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
bash "$src/tools/i18n/extract-strings.sh" "$tmp/veilpix.pot" || { echo "string extraction failed"; exit 1; }
status=0
for code in de en es fr it pt ru zh; do
  po="$src/po/$code.po"
  if [ ! -f "$po" ]; then echo "$code: catalog po/$code.po is missing"; status=1; continue; fi
  msgfmt --check -o /dev/null "$po" || { echo "$code: catalog does not compile"; status=1; continue; }
  missing=$(msgcmp --use-untranslated "$po" "$tmp/veilpix.pot" 2>&1 | grep -c 'this message is used but not defined')
  untranslated=$(msgattrib --untranslated --no-obsolete "$po" | grep -c '^msgid ' || true)
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$po" | grep -c '^msgid ' || true)
  # msgattrib prints the header entry too when there is anything to print.
  [ "$untranslated" -gt 0 ] && untranslated=$((untranslated - 1))
  [ "$fuzzy" -gt 0 ] && fuzzy=$((fuzzy - 1))
  if [ "$missing" -gt 0 ] || [ "$untranslated" -gt 0 ] || [ "$fuzzy" -gt 0 ]; then
    echo "$code: $missing strings missing, $untranslated untranslated, $fuzzy fuzzy"
    msgcmp --use-untranslated "$po" "$tmp/veilpix.pot" 2>&1 | grep -B0 'used but not defined' | head -n 20
    msgattrib --untranslated --no-obsolete "$po" | grep '^msgid ' | tail -n +2 | head -n 20
    status=1
  fi
done
[ $status -eq 0 ] && echo "every catalog is complete"
exit $status
