#!/usr/bin/env bash
# Makes the small test videos: one per container/codec pair the program reads, 1-3 s at small
# sizes, and a face clip (a slow zoom over a shared face photo with a sine tone) when the photo is there.
# Usage: make-fixtures.sh OUTDIR [SHARED_DIR]
set -euo pipefail
out="${1:?usage: make-fixtures.sh OUTDIR [SHARED_DIR]}"
shared="${2:-$(cd "$(dirname "$0")/../.." && pwd)/shared}"
mkdir -p "$out"
ff=(ffmpeg -nostdin -hide_banner -loglevel error -y)

# A moving test picture with a frame counter burnt in, so that every frame differs.
vsrc() { echo "testsrc2=size=$1:rate=$2:duration=$3"; }
asrc() { echo "sine=frequency=440:sample_rate=$1:duration=$2"; }

make() {  # make NAME VIDEO_SIZE RATE SECONDS [audio args...] -- [video args...]
  local name="$1" size="$2" rate="$3" secs="$4"; shift 4
  local dst="$out/$name"
  [ -s "$dst" ] && return 0
  "${ff[@]}" -f lavfi -i "$(vsrc "$size" "$rate" "$secs")" -f lavfi -i "$(asrc 48000 "$secs")" "$@" "$dst.part.${name##*.}"
  mv "$dst.part.${name##*.}" "$dst"
}
make_silent() {
  local name="$1" size="$2" rate="$3" secs="$4"; shift 4
  local dst="$out/$name"
  [ -s "$dst" ] && return 0
  "${ff[@]}" -f lavfi -i "$(vsrc "$size" "$rate" "$secs")" "$@" "$dst.part.${name##*.}"
  mv "$dst.part.${name##*.}" "$dst"
}

# H.264 with B-frames and a short GOP, AAC audio.
make h264_aac.mp4 320x240 25 2 -c:v libx264 -preset veryfast -g 12 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest
# MPEG-4 part 2 with MP3 in AVI.
make mpeg4_mp3.avi 320x240 25 2 -c:v mpeg4 -q:v 5 -g 12 -bf 2 -c:a libmp3lame -b:a 64k -shortest
# MJPEG with PCM in AVI and MOV.
make mjpeg_pcm.avi 320x240 25 1 -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_s16le -shortest
make mjpeg_pcm.mov 320x240 25 1 -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_s16le -shortest
# VP9 with Opus in WebM.
make vp9_opus.webm 320x240 25 2 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12 -b:v 300k -c:a libopus -b:a 48k -shortest
# MPEG-2 with open GOPs and MP2 in MPEG program stream.
make mpeg2_mp2.mpg 352x288 25 2 -c:v mpeg2video -q:v 4 -g 12 -bf 2 -flags -cgop -c:a mp2 -b:a 128k -shortest
# H.264 with AC-3 in MPEG transport stream.
make h264_ac3.mts 320x240 25 2 -c:v libx264 -preset veryfast -g 12 -bf 2 -pix_fmt yuv420p -c:a ac3 -b:a 96k -shortest
# Theora with Vorbis in Ogg.
make theora_vorbis.ogv 320x240 25 2 -c:v libtheora -q:v 6 -g 12 -c:a libvorbis -q:a 3 -shortest
# No audio at all.
make_silent h264_noaudio.mp4 320x240 25 2 -c:v libx264 -preset veryfast -g 12 -bf 3 -pix_fmt yuv420p
# An odd frame size and an odd frame rate.
make_silent h264_odd.mkv 318x178 30000/1001 1 -c:v libx264 -preset veryfast -g 15 -bf 2 -pix_fmt yuv420p

# A numbered image sequence.
if [ ! -s "$out/seq/img_0009.png" ]; then
  mkdir -p "$out/seq"
  "${ff[@]}" -f lavfi -i "$(vsrc 160x120 10 1)" -start_number 0 "$out/seq/img_%04d.png"
fi

# The face clip: a slow zoom over a face photo, with a sine tone.
face="$shared/fixtures/faces/selfie-1.jpg"
if [ -f "$face" ] && [ ! -s "$out/face_zoom.mp4" ]; then
  "${ff[@]}" -loop 1 -framerate 25 -i "$face" -f lavfi -i "$(asrc 44100 2)" \
    -filter_complex "[0:v]scale=800:1066,zoompan=z='1+0.002*on':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=50:s=480x640:fps=25,format=yuv420p[v]" \
    -map "[v]" -map 1:a -t 2 -c:v libx264 -preset veryfast -g 25 -bf 2 -c:a aac -b:a 64k -shortest "$out/face_zoom.part.mp4"
  mv "$out/face_zoom.part.mp4" "$out/face_zoom.mp4"
fi
echo "fixtures ready in $out"
