#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs Mervane from a build folder into a staging folder (DESTDIR, prefix
# /usr, stripped as a package is) and checks what a user's system would get:
# exactly the expected files; nothing that names the source or build folder;
# both programs run from there, away from the build; the desktop entry and
# the AppStream metadata validate and claim every type the program reads;
# the icon at every size; manual pages that render cleanly and name every
# option of --help; bash completion that offers those options and values.
#
# Usage: check_install.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
version=$3
id=org.mervane.Mervane
icon_sizes=(16 24 32 48 64 128 256)

for tool in cmake desktop-file-validate appstreamcli groff gzip od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ -f /usr/share/mime/globs2 ] || { echo "FAIL: shared-mime-info is missing (scripts/setup.sh installs it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
usr=$stage/usr
bin=$usr/bin
share=$usr/share

# --- Exactly these files, nothing else.
expected=(bin/mervane bin/mervane-convert libexec/mervane/mervane-convert
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  share/man/man1/mervane.1.gz share/man/man1/mervane-convert.1.gz
  share/bash-completion/completions/mervane-convert)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
if ! diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$usr" && find . ! -type d | sed 's|^\./||' | sort) \
  >"$work/files.diff"; then
  fail "the installed files differ from the expected ones (< expected, > installed):"
  cat "$work/files.diff"
fi
[ -x "$bin/mervane" ] && [ -x "$bin/mervane-convert" ] && [ -x "$usr/libexec/mervane/mervane-convert" ] || fail "the programs are not executable"
if found=$(grep -rlF -e "$source_dir" -e "$build" "$stage"); then
  fail "installed files name the source or build folder: ${found//$'\n'/ }"
fi

# The icon: every PNG has its size.
png_size() {
  local b
  read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for size in "${icon_sizes[@]}"; do
  png=$share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$png" ] || continue
  got=$(png_size "$png")
  [ "$got" = "${size}x$size" ] || fail "$png is $got"
done

# --- The programs, run from the staging folder in another folder, with no
# display and a home of their own.
mkdir -p "$work/run/home"
cd "$work/run" || exit 1
run() { env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/run/home" QT_QPA_PLATFORM=offscreen "$@"; }

for program in mervane mervane-convert; do
  out=$(run "$bin/$program" --version 2>&1) || fail "$program --version exits with $?"
  [ "$out" = "$program $version" ] || fail "$program --version prints \"$out\", not \"$program $version\""
  run "$bin/$program" --help >"$work/$program.help" 2>&1 || fail "$program --help exits with $?"
  grep -q "^usage: $program " "$work/$program.help" || fail "$program --help has no usage line"
done
grep -q 'usage: mervane \[picture\]' "$work/mervane.help" || fail "mervane --help does not give mervane [picture]"
grep -q '\.config/Mervane/mervane\.dat' "$work/mervane.help" || fail "mervane --help does not say where the settings are"
[ -z "$(ls -A "$work/run/home")" ] || fail "--help or --version wrote into the home folder"
# The translations are built into the programs: nothing to find beside them.
for program in mervane mervane-convert; do
  run env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 "$bin/$program" --help 2>&1 | grep -q "^Aufruf: $program " ||
    fail "$program --help is not German with LANG=de_DE.UTF-8"
done

# A 40 x 30 picture, turned and halved: a 15 x 20 PNG.
{
  printf 'P6\n40 30\n255\n'
  head -c 3600 /dev/zero | tr '\0' '\200'
} >in.ppm
if run "$bin/mervane-convert" --rotate left --resize 20 in.ppm out.png >convert.log 2>&1; then
  [ "$(head -c 8 out.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "mervane-convert did not write a PNG"
  [ "$(png_size out.png)" = 15x20 ] || fail "mervane-convert wrote a $(png_size out.png) picture, not 15x20"
else
  fail "the installed mervane-convert could not convert a picture: $(cat convert.log)"
fi

# --- The desktop entry.
desktop=$share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
echo "desktop-file-validate: ${out:-no remarks}"
[ $status -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "mervane %f" ] || fail "Exec is \"$(entry Exec)\""
[ -x "$bin/$(entry TryExec)" ] || fail "TryExec names no installed program"
[ -f "$share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "Icon names no installed icon"

# Every MIME type listed is one that shared-mime-info knows; every file
# extension in the format registry that has a MIME type has it listed.
listed=" $(entry MimeType | tr ';' ' ') "
for type in $listed; do
  grep -qx "$type" /usr/share/mime/types || grep -q "^$type " /usr/share/mime/aliases ||
    fail "MimeType lists $type, which shared-mime-info does not know"
done
mapfile -t extensions < <(grep -oE '^ *\{"[a-z0-9]+", "' "$source_dir/platform/PictureFormats.cpp" | cut -d'"' -f2 | sort -u)
[ ${#extensions[@]} -ge 10 ] || fail "could not read the extensions from platform/PictureFormats.cpp"
untyped=()
for ext in "${extensions[@]}"; do
  types=$(awk -F: -v glob="*.$ext" 'tolower($3) == glob { print $2 }' /usr/share/mime/globs2)
  if [ -z "$types" ]; then
    untyped+=("$ext")
    continue
  fi
  claimed=
  for type in $types; do
    [[ $listed == *" $type "* ]] && claimed=yes
  done
  [ -n "$claimed" ] || fail "*.$ext is read, but its MIME type ($(echo $types)) is not in MimeType"
done
echo "read, with no MIME type in shared-mime-info: ${untyped[*]:-none}"

# --- The AppStream metadata.
metainfo=$share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --no-net "$metainfo" 2>&1)
status=$?
echo "appstreamcli validate --no-net: $out"
[ $status -eq 0 ] || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata has no release $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches no $id.desktop"

# --- The manual pages: they render without warnings and name every option
# that --help lists (read from the roff source, hyphens unescaped).
help_options() {
  grep -oE '(^|[[:space:](|[])--?[a-z][a-z-]*' "$1" | sed 's/^[^-]*//' | sort -u
}
for program in mervane mervane-convert; do
  page=$share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  gzip -dc "$page" >"$work/$program.1"
  warnings=$(groff -man -t -ww -z -Tutf8 "$work/$program.1" 2>&1)
  [ -z "$warnings" ] || fail "$program(1) gives warnings: $warnings"
  grep -q "^\.TH .*\"Mervane $version\"" "$work/$program.1" || fail "$program(1) is not for version $version"
  grep -q '^\.SH EXAMPLES' "$work/$program.1" || fail "$program(1) has no examples"
  text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$work/$program.1")
  options=$(help_options "$work/$program.help")
  [ -n "$options" ] || fail "no options read from $program --help"
  for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || fail "$program(1) does not describe $option"
  done
done

# --- bash completion for mervane-convert.
completion=$share/bash-completion/completions/mervane-convert
mkdir -p files/sub && : >"files/summer photo.jpg"
mkdir -p fakebin
printf '#!/bin/sh\nprintf "Liberation Sans\\nLiberation Serif\\nDejaVu Sans,DejaVu Sans Condensed\\n"\n' >fakebin/fc-list
chmod +x fakebin/fc-list
# complete WORD...: what completing the last word offers, one a line, sorted.
complete_words() {
  PATH=$work/run/fakebin:$PATH bash -c '
    source "$1"; shift
    COMP_WORDS=(mervane-convert "$@"); COMP_CWORD=$#
    _mervane_convert
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | grep . | sort
}
check_completion() { # EXPECTED (separated by ; or new lines) WORD...
  local expected=${1//;/$'\n'} got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$(sort <<<"$expected" | grep .)" ] || fail "completing \"$*\" gives [${got//$'\n'/ }], not [${expected//$'\n'/ }]"
}
check_completion "$(help_options "$work/mervane-convert.help")" -
# Every value list that --help gives as A|B|C.
while read -r option values; do
  check_completion "${values//|/$'\n'}" "$option" ""
done < <(grep -oE '^ *--[a-z-]+ [a-z+-]+(\|[a-z+-]+)+' "$work/mervane-convert.help")
check_completion "normal;raised;sunken" --look ""
check_completion "raised" --look r
check_completion "bold,italic" --style bold,it
check_completion "Liberation\\ Sans;Liberation\\ Serif" --font Lib
check_completion "" --resize ""
check_completion "" --colour ""
check_completion "files/sub" -o files/
check_completion "files/sub;files/summer photo.jpg" --watermark files/
check_completion "files/summer photo.jpg" --resize 800 files/sum

if [ $failures -gt 0 ]; then
  echo "$failures checks of the installed files failed."
  exit 1
fi
echo "The installed files are complete and work."
