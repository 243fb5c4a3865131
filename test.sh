#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Mervane and runs every test: unit and widget tests and the installed
# files (staged with DESTDIR, and as a Debian package when run as root: built
# twice from the source tarball with dpkg-buildpackage and compared, checked
# by lintian, installed, run and removed) under
# Qt's offscreen platform (with the batch recipes of scripts/cluster run on
# a one-node Slurm and on GNU parallel through a private sshd, as root),
# the real-window tests under Xvfb and on headless
# Wayland desktops (sway, natively and through XWayland), then the unit and
# widget tests once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the run, and a deliberate
# leak must be reported).
#
# Tests whose inputs are missing (the sample corpus in ../shared/corpus)
# are skipped and counted in the last line; under CI (CI=true) or with
# MERVANE_REQUIRE_CORPUS=1 they fail instead. So are the package and cluster
# tests when not run as root (under CI they fail).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
scripts/setup.sh xvfb xauth x11-utils imagemagick xclip xdotool openbox \
  desktop-file-utils appstream shared-mime-info groff-base dpkg-dev file libimage-exiftool-perl libgs-common \
  webp libavif-bin libheif-examples libjxl-tools time \
  git xz-utils ccache debhelper lintian devscripts libjpeg-dev \
  sway xwayland wtype grim wl-clipboard jq dbus-daemon wayland-protocols qt6-wayland \
  slurm-wlm munge parallel openssh-server openssh-client python3 bc procps qt6-translations-l10n
# A compiler cache, where the machine has one, makes rebuilds of other
# checkouts quick; the build is the same without it.
cache=()
command -v ccache >/dev/null && cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DMERVANE_TESTS=ON "${cache[@]}" >/dev/null
cmake --build build
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(
  cd build
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 -LE 'xvfb|wayland'
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb
  # Each Wayland test runs its own headless desktop.
  ctest --output-on-failure -j3 -L wayland
) | tee "$log"
skipped=$(grep -c '\*\*\*Skipped' "$log" || true)

cmake -S . -B build-asan -G Ninja -DMERVANE_TESTS=ON -DMERVANE_SANITIZE=ON "${cache[@]}" >/dev/null
cmake --build build-asan --target unit_tests widget_tests leak_check
export QT_QPA_PLATFORM=offscreen
# A pool thread that touches a caller's job after it returned must be
# caught: frames are kept apart after their return.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(
  cd build-asan/tests
  ./unit_tests --gtest_brief=1
  ./widget_tests --gtest_brief=1
  # The suppressions must not hide the program's own leaks: a deliberate
  # leak from a handler that Qt calls has to be reported (as a failing
  # exit rather than an abort, which the shell would announce).
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 ./leak_check >"$log" 2>&1 || ! grep -q leakFromAHandler "$log"; then
    echo "The leak suppressions in tests/lsan.supp hide a leak in a handler that Qt calls."
    exit 1
  fi
)
# The row pool under ThreadSanitizer: only the pool and its stress test are
# built, which takes seconds.
cmake -S . -B build-tsan -G Ninja -DMERVANE_TESTS=ON -DMERVANE_TSAN=ON "${cache[@]}" >/dev/null
cmake --build build-tsan --target parallel_stress
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/parallel_stress --gtest_brief=1

if [ "$skipped" -gt 0 ]; then
  echo "All tests passed; $skipped skipped for missing inputs or root (listed above)."
else
  echo "All tests passed."
fi
