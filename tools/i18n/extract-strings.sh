#!/usr/bin/env bash
# Extracts every translatable string of the sources into a catalog template.
# Usage: extract-strings.sh OUTPUT.pot   (default: po/veilpix.pot)
# Then refresh a catalog with: msgmerge --update --no-fuzzy-matching po/<code>.po po/veilpix.pot
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${1:-$here/po/veilpix.pot}"
cd "$here"
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$out.files"
xgettext --from-code=UTF-8 --language=C++ --sort-by-file --no-wrap --add-comments=TRANSLATORS \
  --package-name=veilpix \
  -k_ -kwxTRANSLATE -kwxTRANSLATE_IN_CONTEXT:1c,2 -kwxPLURAL:1,2 -kwxGETTEXT_IN_CONTEXT:1c,2 \
  -kwxGetTranslation:1 -kwxGetTranslation:1,2 \
  --files-from="$out.files" -o "$out"
rm -f "$out.files"
[ -f "$out" ] || : > "$out"
