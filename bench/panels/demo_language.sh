#!/usr/bin/env bash
# Runs panels_demo with a private per-user folder whose language.txt names the language given, and
# checks that the demo's texts come from that language's catalog (the new-layer button's tooltip).
set -u
demo="$1"
language="$2"
case "$language" in
  de) expected="Neue Ebene hinzufügen" ;;
  ru) expected="Добавить новый слой" ;;
  *) echo "no expected text for $language"; exit 1 ;;
esac
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/veilpix"
printf '%s' "$language" > "$home/config/veilpix/language.txt"
output="$(HOME="$home" XDG_CONFIG_HOME="$home/config" "$demo" --quit-after 1500 2>&1)"
status=$?
echo "$output"
[ $status -eq 0 ] || { echo "panels_demo ended with $status"; exit 1; }
case "$output" in
  *"new layer: \"$expected\""*) echo "the demo speaks $language" ;;
  *) echo "expected the new-layer tooltip \"$expected\""; exit 1 ;;
esac
