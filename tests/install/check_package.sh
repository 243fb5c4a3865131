#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a distribution builds it and a user's system gets it:
# - the source tarball (scripts/dist.sh, of the checkout as it is) has every
#   file under mervane-VERSION/;
# - dpkg-buildpackage builds the source and binary packages from it twice, in
#   different folders, time zones, locales and umasks: the packages must be
#   the same byte for byte (the compiler cache, when there is one, serves the
#   second build's unchanged objects; anything that differs between the runs
#   changes its inputs and is compiled again);
# - lintian --info reports nothing (every tag that is accepted is overridden
#   in debian/, with the reason); the binaries are hardened; there is a
#   -dbgsym package;
# - the package installs with dpkg; its programs run, as root and as an
#   unprivileged user, and keep their settings in that user's
#   ~/.config/Mervane/, as does a cmake install to another prefix; removed,
#   it leaves nothing behind.
# Installing needs root: without it the test is skipped (exit 77), except
# under CI, where it fails. dpkg is used under the lock /tmp/mervane-dpkg.lock.
#
# Usage: check_package.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
version=$3
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
  if [ "${CI:-}" = true ]; then
    echo "FAIL: installing the package needs root"
    exit 1
  fi
  echo "Skipped: installing the package needs root"
  exit 77
fi
for tool in git xz dpkg-buildpackage dh dpkg dpkg-deb lintian hardening-check desktop-file-validate cmake \
  xvfb-run openbox xdotool setpriv flock sha256sum; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (test.sh installs it)"; exit 1; }
done
id nobody >/dev/null 2>&1 || { echo "FAIL: there is no user nobody to run the programs as"; exit 1; }

work=$(mktemp -d /tmp/mervane-package.XXXXXX)
chmod 755 "$work" # the unprivileged user's home is in here
installed=false
cleanup() {
  if $installed && ! dpkg --purge mervane >"$work/remove.log" 2>&1; then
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

# --- The source tarball.
tarball=$("$source_dir/scripts/dist.sh" worktree "$work") || { echo "FAIL: scripts/dist.sh"; exit 1; }
[ "$(basename "$tarball")" = "mervane-$version.tar.xz" ] || fail "the tarball is $(basename "$tarball")"
tar -tJf "$tarball" >"$work/tarball.list"
stray=$(grep -v "^mervane-$version/" "$work/tarball.list" | head -3)
[ -z "$stray" ] || fail "the tarball holds files outside mervane-$version/: $stray"
for f in CMakeLists.txt NEWS LICENSE README.md app/main.cpp; do
  grep -qx "mervane-$version/$f" "$work/tarball.list" || fail "the tarball lacks $f"
done
! grep -q "^mervane-$version/debian/" "$work/tarball.list" || fail "the tarball holds the packaging (debian/)"

# --- Two package builds, at different times, in different time zones and
# with different umasks, in one folder (so that the compiler cache serves
# the second build's objects whose inputs are unchanged); that no packaged
# file names the build folder is checked on its own below.
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
launcher=()
# The cache named outright: debhelper gives the build a home of its own.
command -v ccache >/dev/null &&
  launcher=(CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache "CCACHE_DIR=$(ccache -k cache_dir)")
package_build() { # RESULTS TZ UMASK: builds in $work/build, keeps the results in RESULTS
  local dir=$work/build tree=$work/build/mervane-$version
  rm -rf "$dir" && mkdir -p "$dir" "$1" || return 1
  tar -xJf "$tarball" -C "$dir" && cp -r "$source_dir/debian" "$tree/" && cp "$tarball" "$dir/mervane_$version.orig.tar.xz" ||
    return 1
  (
    cd "$tree" && umask "$3" &&
      env "${launcher[@]}" TZ="$2" LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc
  ) >"$1/build.log" 2>&1
  local status=$?
  find "$dir" -maxdepth 1 -type f -exec mv {} "$1/" \;
  return $status
}
one=$work/one
two=$work/two
start=$SECONDS
if ! package_build "$one" UTC 0022; then
  tail -40 "$one/build.log"
  echo "FAIL: dpkg-buildpackage"
  exit 1
fi
first=$((SECONDS - start))
# The build tree of the first build, for the check of the build folder.
build_tree=$work/build/mervane-$version
start=$SECONDS
if ! package_build "$two" Pacific/Kiritimati 0002; then
  tail -40 "$two/build.log"
  echo "FAIL: dpkg-buildpackage, the second time"
  exit 1
fi
echo "dpkg-buildpackage: ${first} s, the second build $((SECONDS - start)) s"
deb=$one/mervane_${version}-1_amd64.deb
dbgsym=$one/mervane-dbgsym_${version}-1_amd64.deb
[ -f "$deb" ] && [ -f "$dbgsym" ] || { ls "$one"; echo "FAIL: no mervane and mervane-dbgsym packages"; exit 1; }
echo "Checksums (SHA-256) of the two builds' packages:"
for package in "$deb" "$dbgsym"; do
  name=$(basename "$package")
  sha256sum "$package" "$two/$name" | sed "s|$work/||"
  if ! cmp -s "$package" "$two/$name"; then
    fail "$name differs between the two builds"
    mkdir -p "$work/diff/one" "$work/diff/two"
    dpkg-deb -R "$package" "$work/diff/one/$name" && dpkg-deb -R "$two/$name" "$work/diff/two/$name"
    (cd "$work/diff" && diff -rq "one/$name" "two/$name")
  fi
done

# --- lintian: nothing at all, down to the information tags.
echo "lintian --info on mervane_${version}-1_amd64.changes:"
# (as an unprivileged user, as lintian prefers)
mkdir -p "$work/lintian-home" && chown nobody: "$work/lintian-home"
setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$work/lintian-home" \
  lintian --info --fail-on error,warning,info "$one/mervane_${version}-1_amd64.changes" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ $status -eq 0 ] && ! grep -qE '^[EWI]:' "$work/lintian.log" || fail "lintian reports the above"
[ -s "$work/lintian.log" ] || echo "(no remarks)"

# --- The control fields and the files.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mervane ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version-1" ] || fail "Version is \"$(field Version)\", not $version-1 (debian/changelog and NEWS differ)"
[ "$(field Section)" = graphics ] || fail "Section is \"$(field Section)\""
[ "$(field Description | head -1)" = "prepare photographs for publishing" ] || fail "the description's first line is \"$(field Description | head -1)\""
for dependency in libqt6widgets6 libjpeg62-turbo libtiff6 qt6-qpa-plugins fonts-liberation \
  libheif1 libavif15 libjxl0.7 libwebp7 libwebpmux3 libwebpdemux2; do
  [[ $(field Depends) == *"$dependency"* ]] || fail "Depends lacks $dependency: $(field Depends)"
done
for recommended in qt6-wayland libgs-common; do
  [[ $(field Recommends) == *"$recommended"* ]] || fail "Recommends lacks $recommended: $(field Recommends)"
done
homepage=$(field Homepage)
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
grep -qF "<url type=\"homepage\">$homepage</url>" "$work/unpacked/usr/share/metainfo/org.mervane.Mervane.metainfo.xml" ||
  fail "the AppStream metadata does not name the package's homepage $homepage"
mkdir -p "$work/unpacked-dbgsym"
dpkg-deb -x "$dbgsym" "$work/unpacked-dbgsym"
[ -n "$(find "$work/unpacked-dbgsym/usr/lib/debug/.build-id" -name '*.debug' 2>/dev/null)" ] ||
  fail "the -dbgsym package holds no debug files"
# Neither the build folder nor the build day in any packaged file (the
# day as the compiler's __DATE__ writes it).
if found=$(grep -rlF -e "$build_tree" -e "$(LC_ALL=C date +'%b %e %Y')" "$work/unpacked" "$work/unpacked-dbgsym"); then
  fail "packaged files name the build folder or the build day: ${found//$'\n'/ }"
fi
hardening-check --nocfprotection "$work/unpacked/usr/bin/mervane" "$work/unpacked/usr/bin/mervane-convert" \
  "$work/unpacked/usr/libexec/mervane/mervane-convert" >"$work/hardening.log" 2>&1 ||
  { cat "$work/hardening.log"; fail "the programs are not hardened (PIE, stack protector, fortify, RELRO, bind-now)"; }
head -1 "$work/unpacked/usr/share/doc/mervane/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
[ ${#files[@]} -gt 10 ] || fail "the package holds ${#files[@]} files"

# --- Installed, run, removed; no other dpkg run meanwhile.
exec 9>/tmp/mervane-dpkg.lock
flock 9
if dpkg-query -W -f='${Status}' mervane 2>/dev/null | grep -q ' installed'; then
  echo "FAIL: a mervane package is installed already; this test would replace it (dpkg -r mervane first)"
  exit 1
fi
installed=true
if ! dpkg -i "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: dpkg -i"
  exit 1
fi
for f in "${files[@]}"; do
  [ -e "$f" ] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/org.mervane.Mervane.desktop || fail "the installed desktop entry"

# The programs, as root and as nobody, each with a home of its own.
mkdir -p "$work/root-home" "$work/user-home" "$work/user-run" "$work/prefix-root-home" "$work/prefix-user-home"
chown nobody: "$work/user-home" "$work/user-run" "$work/prefix-user-home"
{
  printf 'P6\n40 30\n255\n'
  head -c 3600 /dev/zero | tr '\0' '\200'
} >"$work/in.ppm"
chmod 644 "$work/in.ppm"
as() { # USER HOME COMMAND...: in the folder $work/user-run, with no display
  local user=$1 home=$2
  shift 2
  (cd "$work/user-run" && setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" "$@")
}
for user in root nobody; do
  home=$work/user-home
  [ $user = root ] && home=$work/root-home
  for program in mervane mervane-convert; do
    out=$(as $user "$home" "/usr/bin/$program" --version 2>&1)
    [ "$out" = "$program $version" ] || fail "the installed $program --version, run by $user, prints \"$out\""
  done
  rm -f "$work/user-run/out.png"
  as $user "$home" /usr/bin/mervane-convert --rotate left --resize 20 "$work/in.ppm" out.png >"$work/convert.log" 2>&1 &&
    [ -s "$work/user-run/out.png" ] || fail "the installed mervane-convert, run by $user: $(cat "$work/convert.log")"
done

# The same program installed by cmake into a prefix of its own.
if ! cmake --install "$build" --prefix "$work/prefix" >"$work/prefix-install.log" 2>&1; then
  cat "$work/prefix-install.log"
  fail "cmake --install --prefix $work/prefix"
fi
if ! xvfb-run -a -s "-ac -screen 0 1280x1024x24" "$here/settings_place.sh" \
  root /usr/bin/mervane "$work/root-home" nobody /usr/bin/mervane "$work/user-home" \
  root "$work/prefix/bin/mervane" "$work/prefix-root-home" nobody "$work/prefix/bin/mervane" "$work/prefix-user-home" \
  >"$work/settings.log" 2>&1; then
  fail "where the installed program keeps its settings:"
fi
cat "$work/settings.log"

if dpkg -r mervane >"$work/remove.log" 2>&1; then
  installed=false
else
  cat "$work/remove.log"
  fail "dpkg -r"
fi
dpkg-query -W -f='${Status}' mervane 2>/dev/null | grep -q ' installed' && fail "mervane is still installed"
for f in "${files[@]}" /usr/bin/mervane.dat /usr/libexec/mervane /usr/share/doc/mervane; do
  [ ! -e "$f" ] || fail "$f is left after removal"
done
dpkg --purge mervane >/dev/null 2>&1
flock -u 9

if [ $failures -gt 0 ]; then
  echo "$failures checks of the package failed."
  exit 1
fi
echo "$(basename "$deb") builds reproducibly, passes lintian, installs, runs and removes cleanly."
