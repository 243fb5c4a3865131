# SPDX-License-Identifier: MIT
# Shared by the real-window tests: a real window manager (openbox) in the X
# server that xvfb-run provides, Mervane started with its own settings, and
# real input: xdotool moves the pointer and presses keys as a user would,
# after activating the window, never by sending events to a window.
# Every process started here is stopped by its PID when the test ends.
work=$(mktemp -d)
own_pids=()
mervane_pid=
cleanup() {
  stop_own_processes
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop.sh"

fail() { echo "FAIL: $*"; shot "failure"; exit 1; }

# shot NAME: a screenshot of the whole screen, kept as $work/NAME.png (and
# copied to $MERVANE_SHOTS when set, for a person to look at).
shot() {
  import -window root "$work/$1.png" 2>/dev/null || return 0
  if [ -n "${MERVANE_SHOTS:-}" ]; then
    mkdir -p "$MERVANE_SHOTS"
    cp "$work/$1.png" "$MERVANE_SHOTS/$(basename "$0" .sh)-$1.png"
  fi
}

# Starts openbox with its default settings unless a window manager runs.
start_wm() {
  local attempt pid
  # The X server may still be settling when the first client connects.
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    return 0
  fi
  for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pid=$!
    own_pids+=("$pid")
    for _ in $(seq 1 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    echo "openbox, attempt $attempt: $(cat "$work/openbox.log")"
    sleep 0.5
  done
  fail "openbox did not start"
}

# start_mervane BINARY [argument...]: starts the program with a settings
# file of its own (mervane.dat beside its copy in $work/bin), waits for its
# window, activates it and finds its client area (cx, cy). $mervane_launcher,
# when set, goes before the program (taskset -c 0, say); it must exec it.
start_mervane() {
  start_wm
  mkdir -p "$work/bin"
  [ -x "$work/bin/mervane" ] || cp "$1" "$work/bin/mervane"
  shift
  HOME=$work ${mervane_launcher:-} "$work/bin/mervane" "$@" &
  mervane_pid=$!
  find_window
}

# find_window: the program's visible window (the first one it shows),
# activated, with its client area (cx, cy).
find_window() {
  window=
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --pid "$mervane_pid" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the window did not appear"
  activate
  client_origin
}

# Brings the window to the front and gives it the keyboard.
activate() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  for _ in $(seq 1 30); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
    sleep 0.1
  done
  sleep 0.2
}

# The client area starts inside the window's 2-pixel border. xwininfo gives
# the position of the program's own window, inside the manager's frame.
client_origin() {
  local x y
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print $NF}')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/{print $NF}')
  cx=$((x + 2)); cy=$((y + 2))
}

# picture_origin W H: px, py, where in the client area a picture shown
# W x H is drawn: in the middle where it is smaller than the client area
# (which then has no scroll bars), else from its top left. Also sets cw, ch,
# the client area's size.
picture_origin() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window")
  cw=$(($(sed -n 's/^WIDTH=//p' <<<"$geometry") - 4))
  ch=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") - 4))
  px=$(($1 < cw ? (cw - $1) / 2 : 0)); py=$(($2 < ch ? (ch - $2) / 2 : 0))
}

# stop_mervane: closes the window as a user does (the manager's close, so
# the settings are written) and waits for the program to end.
stop_mervane() {
  activate
  xdotool key alt+F4
  wait_exit
}

settings() { cat "$work/bin/mervane.dat"; }

title() { xdotool getwindowname "$window"; }

# wait_window NAME: waits for a window of that title (a dialog) and prints its id.
wait_window() {
  local id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# move X Y: the pointer to a point of the client area.
move() { xdotool mousemove $((cx + $1)) $((cy + $2)); sleep 0.1; }

# click_client X Y [BUTTON]: a click at a point of the client area.
click_client() { move "$1" "$2"; xdotool click "${3:-1}"; sleep 0.3; }

source "$(dirname "${BASH_SOURCE[0]}")/../support/toolbar.sh"

# pixel X Y: the colour of a screen point in a new screenshot.
pixel() {
  import -window root "$work/pixel.png"
  convert "$work/pixel.png" -format "%[pixel:p{$1,$2}]" info:
}

# clip TYPE < data: puts data on the clipboard as another program would; the
# xclip that serves it stays in the foreground so it can be stopped by PID.
clip() {
  local data="$work/clip.$RANDOM"
  cat >"$data"
  xclip -quiet -selection clipboard -t "$1" -i "$data" >/dev/null 2>&1 </dev/null &
  own_pids+=($!)
  sleep 0.4
}

# colour_at IMAGE X Y: the colour of a point of a screenshot, as r,g,b.
colour_at() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# no_window NAME: no window of that title is on screen.
no_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
