#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack, installs it with dpkg as a user's
# system would, runs the installed programs, and removes it again: nothing
# of it may remain. The package is removed when the test ends, whatever
# happens. Installing needs root: without it the test is skipped (exit 77),
# except under CI, where it fails.
#
# Usage: check_package.sh BUILD_DIR VERSION
set -uo pipefail
build=$(cd "$1" && pwd)
version=$2

if [ "$(id -u)" -ne 0 ]; then
  if [ "${CI:-}" = true ]; then
    echo "FAIL: installing the package needs root"
    exit 1
  fi
  echo "Skipped: installing the package needs root"
  exit 77
fi
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps file desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
if dpkg-query -W -f='${Status}' mervane 2>/dev/null | grep -q ' installed'; then
  echo "FAIL: a mervane package is installed already; this test would replace it (dpkg -r mervane first)"
  exit 1
fi

work=$(mktemp -d)
installed=false
cleanup() {
  if $installed && ! dpkg -r mervane >"$work/remove.log" 2>&1; then
    cat "$work/remove.log"
    echo "FAIL: the package could not be removed"
    rm -rf "$work"
    exit 1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cd "$work" || exit 1
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >cpack.log 2>&1; then
  cat cpack.log
  echo "FAIL: cpack -G DEB"
  exit 1
fi
deb=$(echo "$work"/out/mervane_*.deb)
[ -f "$deb" ] || { echo "FAIL: cpack made no mervane_*.deb"; cat cpack.log; exit 1; }

# The control fields; the libraries come from dpkg-shlibdeps, except the
# photo codec libraries, which the programs open when a picture needs them.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mervane ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", not $version"
[ "$(field Section)" = graphics ] || fail "Section is \"$(field Section)\""
[[ $(field Maintainer) == *\<*@*\> ]] || fail "Maintainer is \"$(field Maintainer)\""
[ "$(field Description | head -1)" = "prepare photographs for publishing" ] || fail "the description's first line is \"$(field Description | head -1)\""
for dependency in libqt6widgets6 libjpeg62-turbo libtiff6 qt6-qpa-plugins fonts-liberation \
  libheif1 libavif15 libjxl0.7 libwebp7 libwebpmux3 libwebpdemux2; do
  [[ $(field Depends) == *"$dependency"* ]] || fail "Depends lacks $dependency: $(field Depends)"
done
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
[ ${#files[@]} -gt 10 ] || fail "the package holds ${#files[@]} files"

installed=true
if ! dpkg -i "$deb" >install.log 2>&1; then
  cat install.log
  echo "FAIL: dpkg -i"
  exit 1
fi
for program in mervane mervane-convert; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "/usr/bin/$program" --version 2>&1)
  [ "$out" = "$program $version" ] || fail "the installed $program --version prints \"$out\""
done
desktop-file-validate /usr/share/applications/org.mervane.Mervane.desktop || fail "the installed desktop entry"
for f in "${files[@]}"; do
  [ -e "$f" ] || fail "$f is not installed"
done

if dpkg -r mervane >remove.log 2>&1; then
  installed=false
else
  cat remove.log
  fail "dpkg -r"
fi
dpkg-query -W -f='${Status}' mervane 2>/dev/null | grep -q ' installed' && fail "mervane is still installed"
for f in "${files[@]}"; do
  [ ! -e "$f" ] || fail "$f is left after removal"
done

if [ $failures -gt 0 ]; then
  echo "$failures checks of the package failed."
  exit 1
fi
echo "$(basename "$deb") installs and removes cleanly."
