#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The photo codec libraries (HEIF, AVIF, WebP containers, JPEG XL) and the
# video codecs behind them are not loaded when a program starts, only when a
# picture of their format is read or written. The dynamic loader's own
# report (LD_DEBUG=libs) names every library it searches for, at start and
# when the program opens one later. libwebp itself is left out: libtiff
# needs it at start.
#
# Usage: codec_libraries.sh MERVANE MERVANE_CONVERT SAMPLE.bmp
set -uo pipefail
mervane=$1
convert=$2
sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The codec libraries, then the video codecs they bring.
libraries='libheif|libavif|libwebpdemux|libwebpmux|libjxl|libjxl_threads'
video='libx265|libde265|libaom|libdav1d|librav1e|libSvtAv1Enc|libgav1|libyuv'

# expect NAME "LIBRARIES" COMMAND...: COMMAND succeeds and loads exactly
# these codec libraries (names without .so, sorted, each followed by a
# space); with none expected, none of the video codecs either.
expect() {
  local name=$1 wanted=$2 pattern=$libraries
  shift 2
  [ -n "$wanted" ] || pattern="$libraries|$video"
  if ! env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen LD_DEBUG=libs "$@" >"$work/$name.out" 2>&1; then
    grep -v $'^ *[0-9]*:\t' "$work/$name.out"
    fail "$name: $* fails"
  fi
  local got
  got=$(grep -oE "find library=($pattern)\.so" "$work/$name.out" | sed 's/find library=//; s/\.so$//' | sort -u |
    tr '\n' ' ')
  [ "$got" = "$wanted" ] || fail "$name loads \"$got\", not \"$wanted\""
}

# The loader's report is what this test reads: it must name the libraries
# a program needs at start.
env LD_DEBUG=libs "$convert" --version >"$work/report.out" 2>&1
grep -q "find library=libQt6Core\.so" "$work/report.out" ||
  fail "LD_DEBUG=libs does not report the libraries a program loads"
expect window-start "" "$mervane" --version
expect convert-start "" "$convert" --version
expect bmp-to-png "" "$convert" "$sample" "$work/a.png"
# Writing WebP needs libwebp only; reading it, the container library too.
expect bmp-to-webp "" "$convert" "$sample" "$work/a.webp"
expect webp-to-png "libwebpdemux " "$convert" "$work/a.webp" "$work/b.png"
expect bmp-to-avif "libavif " "$convert" "$sample" "$work/a.avif"

if [ $failures -gt 0 ]; then
  echo "$failures checks of library loading failed."
  exit 1
fi
echo "The codec libraries are loaded only for their pictures."
