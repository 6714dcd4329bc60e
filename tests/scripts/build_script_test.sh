#!/usr/bin/env bash
# scripts/build.sh configures a build folder only when it has not been configured (or when
# VEILPIX_CMAKE_ARGS asks for options), so a second build with nothing changed does not configure
# again (which would make a new build stamp and rebuild what includes it); it builds the targets it
# is given, everything without any. A stand-in "cmake" on the PATH records how it is called.
# Usage: build_script_test.sh SOURCE_DIR
set -u
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
cat >"$tmp/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$CALLS"
if [ "$1" = "-S" ]; then mkdir -p "$4"; : >"$4/build.ninja"; : >"$4/CMakeCache.txt"; fi
FAKE
chmod +x "$tmp/bin/cmake"
export PATH="$tmp/bin:$PATH" CALLS="$tmp/calls" VEILPIX_BUILD_DIR="$tmp/build"
unset VEILPIX_CMAKE_ARGS
status=0
expect() {  # expect WHAT EXPECTED-CALLS
  local got
  got="$(sed "s|$src|SRC|g; s|$tmp|TMP|g; s|-j [0-9]*|-j N|" "$CALLS" 2>/dev/null)"
  if [ "$got" != "$2" ]; then
    printf '%s:\n  expected: %s\n  got:      %s\n' "$1" "$2" "$got"
    status=1
  fi
  rm -f "$CALLS"
}

bash "$src/scripts/build.sh" veilpix catalogs
expect "first build of the program" "cmake -S SRC -B TMP/build -G Ninja
cmake --build TMP/build -j N --target veilpix --target catalogs"

bash "$src/scripts/build.sh" veilpix catalogs
expect "second build with nothing changed: no configure" "cmake --build TMP/build -j N --target veilpix --target catalogs"

bash "$src/scripts/build.sh"
expect "everything" "cmake --build TMP/build -j N"

VEILPIX_CMAKE_ARGS="-DVEILPIX_SANITIZE=address" bash "$src/scripts/build.sh"
expect "options given: configure again" "cmake -S SRC -B TMP/build -G Ninja -DVEILPIX_SANITIZE=address
cmake --build TMP/build -j N"

# scripts/run.sh builds the program, what it needs to start and the layer panels' demo, not the
# tests and benchmarks.
if ! grep -q '^bash "$here/scripts/build.sh" veilpix catalogs panels_demo$' "$src/scripts/run.sh"; then
  echo "scripts/run.sh does not build just the program, its catalogs and the layer panels' demo"; status=1
fi
[ $status -eq 0 ] && echo "the build script configures once and builds what it is asked for"
exit $status
