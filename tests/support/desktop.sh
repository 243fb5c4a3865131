# SPDX-License-Identifier: MIT
# Helpers of the real-window tests on any desktop (sourced by
# tests/window/common.sh and tests/wayland/common.sh, which give title(),
# fail() and $mervane_pid).

# stop_own_processes: ends the program and every process the test started,
# by PID, and waits for them.
stop_own_processes() {
  local pid
  for pid in $mervane_pid "${own_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $mervane_pid "${own_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}

# wait_title CAPTION: waits for the caption, alone or followed by the
# source's name (" - photo.png", with "*" after unsaved changes).
wait_title() {
  local t
  for _ in $(seq 1 100); do
    t=$(title)
    [[ "$t" == "$1" || "$t" == "$1 - "* ]] && return 0
    sleep 0.1
  done
  fail "caption is '$(title)', expected '$1'"
}

# wait_title_like PATTERN: waits for a caption matching a shell pattern,
# alone or followed by the source's name.
wait_title_like() {
  local t
  for _ in $(seq 1 100); do
    t=$(title)
    # shellcheck disable=SC2053
    [[ "$t" == $1 || "$t" == $1" - "* ]] && return 0
    sleep 0.1
  done
  fail "caption is '$(title)', expected one like '$1'"
}

# wait_exit: waits up to 5 s for the program to end once its window closed.
wait_exit() {
  for _ in $(seq 1 50); do
    kill -0 "$mervane_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$mervane_pid" 2>/dev/null && fail "the program did not close"
  wait "$mervane_pid" 2>/dev/null || true
  mervane_pid=
}

# wait_file NAME: waits up to 20 s for a file to exist.
wait_file() {
  for _ in $(seq 1 200); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 was not written"
}

# A picture of one colour: solid FILE COLOUR WxH
solid() { convert -size "$3" "xc:$2" "$1"; }
