#!/usr/bin/env bash
# Installs what Veilpix needs to build, run and test on Debian 12, skipping what is present,
# and fetches the ONNX Runtime shared library into a cache folder that git ignores.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libwxgtk3.2-dev libgtk-3-dev libopencv-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libsqlite3-dev libcurl4-openssl-dev
  ffmpeg googletest libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool openbox wx3.2-i18n fonts-wqy-microhei locales-all gettext librsvg2-bin imagemagick
  python3 python3-onnx python3-numpy

)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing npm"
  apt-get install -y -qq --no-install-recommends npm
fi

# ONNX Runtime: the CPU shared library shipped inside the npm package, unpacked without running
# any install script of the package.
ort_version=1.30.0
ort_dir="$here/.cache/onnxruntime-$ort_version"
if [ ! -f "$ort_dir/libonnxruntime.so.1" ]; then
  echo "setup: fetching onnxruntime-node@$ort_version"
  tmp="$(mktemp -d)"
  (cd "$tmp" && npm pack --silent "onnxruntime-node@$ort_version" >/dev/null)
  tar -xzf "$tmp"/onnxruntime-node-*.tgz -C "$tmp"
  lib="$(find "$tmp/package" -path '*linux/x64*' -name 'libonnxruntime.so.1*' | sort | head -n 1)"
  if [ -z "$lib" ]; then
    echo "setup: libonnxruntime.so.1 not found in the npm package" >&2
    exit 1
  fi
  mkdir -p "$ort_dir"
  cp "$lib" "$ort_dir/libonnxruntime.so.1"
  rm -rf "$tmp"
fi
echo "setup: done"
