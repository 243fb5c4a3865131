#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets when needed and runs each for SECONDS, one after
# the other, seeded with the corpus files of its extension (and of the
# extensions read by the same reader) and the regression fixtures.
# Usage: fuzz/run.sh SECONDS [ext...]   (default: every target; "ini" is the settings file,
# "meta" the photo metadata of JPEG files)
# Crashing inputs are kept in build-fuzz/artifacts/<ext>/; when a target
# finds one, the run goes on with the other targets, lists the inputs and
# exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [ext...]}
shift
exts=("$@")
[ ${#exts[@]} -eq 0 ] && exts=(bmp jpg png gif ico tga tif pcx sgi psd ppm cel pcd cut psp rla eps wmf emf heic avif webp jxl ini meta)
corpus=${MERVANE_CORPUS:-$root/../shared/corpus}
build=$root/build-fuzz

declare -A related=(
  [bmp]="bmp dib rle" [jpg]="jpg jpeg jpe jfif" [tif]="tif tiff fax" [tga]="tga win vst vda icb"
  [pcx]="pcx pcc" [sgi]="sgi rgb rgba bw" [psd]="psd pdd" [ppm]="ppm pgm pbm" [cel]="cel pic" [rla]="rla rpf"
  [heic]="heic heif"
)

# clang and its sanitizer runtime are needed for these targets only.
scripts/setup.sh clang libclang-rt-14-dev
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DMERVANE_FUZZ=ON -DMERVANE_TESTS=OFF >/dev/null
fi
targets=()
for e in "${exts[@]}"; do targets+=("fuzz_$e"); done
ninja -C "$build" -j2 "${targets[@]}" >/dev/null

# Memory the font library keeps for the life of the process is not ours.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

summary=()
findings=()
for e in "${exts[@]}"; do
  work=$(mktemp -d)
  mkdir -p "$work/seeds" "$work/found" "$build/artifacts/$e"
  for dir in ${related[$e]:-$e}; do
    for src in "$corpus/real/$dir" "$corpus/generated/$dir"; do
      # Seeds over 1 MiB only slow the run down.
      [ -d "$src" ] && find "$src" -type f -size -1024k -exec cp {} "$work/seeds/" \;
    done
  done
  if [ "$e" = meta ]; then
    # Segments as the target reads them: selector, 16-bit length, body.
    printf '\000\000\032II*\000\010\000\000\000\001\000\022\001\003\000\001\000\000\000\006\000\000\000\000\000\000\000' >"$work/seeds/exif"
    printf '\001\000\060<x:xmpmeta xmlns:x="adobe:ns:meta/"></x:xmpmeta>' >"$work/seeds/xmp"
  fi
  if [ "$e" = ini ]; then
    printf '; notes\n[X]\nText=Mervane \nMark=/tmp/m.gif\nName=Arial\nCharSet=0\nColor=$808080\nSize=20\nStyle=3\nFColor=0xFFFFFF\nBColor=8421504\nTransp=30\nBorder_Width=5\nResize=800\n[Other]\nA="q"\n' >"$work/seeds/settings.dat"
  fi
  # The photo formats have no corpus files: a few tiny ones made by their encoders.
  if [ -d "$root/fuzz/seeds/$e" ]; then cp "$root/fuzz/seeds/$e"/* "$work/seeds/"; fi
  find "$root/tests/fixtures/fuzz" -type f -name "*.$e" -exec cp {} "$work/seeds/" \; 2>/dev/null || true
  log="$build/artifacts/$e/last-run.log"
  find "$build/artifacts/$e" -type f | sort >"$work/before"
  status=0
  "$build/fuzz/fuzz_$e" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$e/" "$work/found" "$work/seeds" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  line="$e: ${runs:-?} executions, ${cov:-no coverage line}"
  if [ $status -ne 0 ]; then
    line="$line, FINDING (exit $status, see $log)"
    found=$(find "$build/artifacts/$e" -type f ! -name last-run.log | sort | comm -13 "$work/before" -)
    [ -n "$found" ] || found="(no input kept: $log)"
    while IFS= read -r f; do findings+=("$e: $f"); done <<<"$found"
  fi
  echo "$line"
  summary+=("$line")
  rm -rf "$work"
done

if [ ${#findings[@]} -gt 0 ]; then
  echo "Crashing inputs found:"
  printf '  %s\n' "${findings[@]}"
  exit 1
fi
