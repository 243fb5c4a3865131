# SPDX-License-Identifier: MIT
# Shared by the Wayland desktop tests: a headless sway (wlroots' headless
# backend, software rendering) with a private runtime folder and session
# bus, real input through the compositor (a virtual pointer fed through a
# pipe, keys with wtype), screenshots with grim, the window's place and
# caption from swaymsg, the clipboard with wl-copy/wl-paste. sway refuses to
# run as root, so as root the desktop and everything in it run as the
# unprivileged user "nobody" from a folder that user owns.
# Every process started here is stopped by its PID when the test ends.
work=$(mktemp -d)
chmod 755 "$work"
own_pids=()
mervane_pid=
cleanup() {
  exec 7>&- 2>/dev/null || true
  stop_own_processes
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop.sh"

fail() {
  echo "FAIL: $*"
  shot failure
  [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
  [ -f "$work/sway.log" ] && tail -5 "$work/sway.log"
  [ -f "$work/mervane.log" ] && tail -5 "$work/mervane.log"
  exit 1
}

user=()
[ "$(id -u)" -eq 0 ] && user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# as_user COMMAND...: runs a command in the desktop's session.
as_user() {
  "${user[@]}" env -i "${session[@]}" "$@"
}

# The session's environment, each variable only once it is known.
session_env() {
  session=(PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime")
  [ -n "${wayland:-}" ] && session+=(WAYLAND_DISPLAY="$wayland")
  [ -n "${swaysock:-}" ] && session+=(SWAYSOCK="$swaysock")
  [ -n "${bus:-}" ] && session+=(DBUS_SESSION_BUS_ADDRESS="$bus")
  [ -n "${display:-}" ] && session+=(DISPLAY="$display")
  return 0
}
session_env

# spawn LOG COMMAND...: as_user in the background; its PID (not a shell's)
# in $spawned.
spawn() {
  local log=$1
  shift
  (exec "${user[@]}" env -i "${session[@]}" "$@" >"$log" 2>&1) &
  spawned=$!
}

# start_desktop SCALE [xwayland] POINTER: sway on one 1280 x 1024 (logical)
# output at that scale, with X11 programs served when asked, its session
# bus, and the virtual pointer client POINTER reading $work/pointer.
start_desktop() {
  scale=$1
  local xwayland=disable pointer=$2
  if [ "$2" = xwayland ]; then
    xwayland=force
    pointer=$3
  fi
  mkdir -p "$work/runtime" "$work/bin"
  chmod 700 "$work/runtime"
  cp "$pointer" "$work/bin/virtual_pointer"
  [ ${#user[@]} -gt 0 ] && chown -R nobody "$work"
  # Floating windows keep the size they ask for, as on a stacking desktop.
  cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution $((1280 * scale))x$((1024 * scale)) position 0 0 scale $scale
xwayland $xwayland
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
for_window [class=".*"] floating enable
focus_follows_mouse no
EOF
  spawn "$work/sway.log" env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf"
  own_pids+=("$spawned")
  local socket=
  for _ in $(seq 1 100); do
    socket=$(cd "$work/runtime" && ls sway-ipc.*.sock 2>/dev/null | head -1) || true
    [ -n "$socket" ] && ls "$work/runtime"/wayland-* >/dev/null 2>&1 && break
    kill -0 "$spawned" 2>/dev/null || fail "sway did not start: $(cat "$work/sway.log")"
    sleep 0.1
  done
  [ -n "$socket" ] || fail "sway did not start"
  swaysock=$work/runtime/$socket
  wayland=$(cd "$work/runtime" && ls wayland-* | grep -v lock | head -1)
  session_env
  if [ "$xwayland" = force ]; then
    for _ in $(seq 1 100); do
      as_user swaymsg -q "exec echo \$DISPLAY >$work/display"
      sleep 0.2
      display=$(cat "$work/display" 2>/dev/null) || true
      [ -n "$display" ] && break
    done
    [ -n "$display" ] || fail "sway gave no X11 display"
    session_env
  fi
  # A session bus of its own, without the machine's services: no portal
  # answers unless a test starts one.
  cat >"$work/bus.conf" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/runtime/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  spawn "$work/bus.log" dbus-daemon --nofork --config-file="$work/bus.conf"
  own_pids+=("$spawned")
  for _ in $(seq 1 50); do
    [ -S "$work/runtime/bus" ] && break
    sleep 0.1
  done
  bus=unix:path=$work/runtime/bus
  session_env
  mkfifo "$work/pointer"
  spawn "$work/pointer.log" sh -c "exec $work/bin/virtual_pointer 1280 1024 <$work/pointer"
  own_pids+=("$spawned")
  exec 7>"$work/pointer"
}

# The program's window in sway's tree: the first one it shows.
node() {
  as_user swaymsg -t get_tree | jq -c --argjson pid "$mervane_pid" \
    '[.. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con"))] | min_by(.id) // empty'
}

# start_mervane BINARY [argument...]: the program (native, or through
# XWayland when the desktop has a display) with a settings file of its
# own, its window focused and its client area (cx, cy) found.
start_mervane() {
  [ -x "$work/bin/mervane" ] || cp "$1" "$work/bin/mervane"
  shift
  [ ${#user[@]} -gt 0 ] && chown -R nobody "$work"
  local platform=wayland
  [ -n "${display:-}" ] && platform=xcb
  spawn "$work/mervane.log" env QT_QPA_PLATFORM=$platform "$work/bin/mervane" "$@"
  mervane_pid=$spawned
  window=
  for _ in $(seq 1 100); do
    window=$(node)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the window did not appear"
  window_id=$(jq -r .id <<<"$window")
  activate
  # The client area starts inside the window's 2-pixel border.
  cx=$(($(jq -r '.rect.x + .window_rect.x' <<<"$(node)") + 2))
  cy=$(($(jq -r '.rect.y + .window_rect.y' <<<"$(node)") + 2))
}

activate() {
  as_user swaymsg -q "[con_id=$window_id] focus"
  sleep 0.3
}

# stop_mervane: closes the window as the desktop does and waits for the end.
stop_mervane() {
  as_user swaymsg -q "[con_id=$window_id] kill"
  wait_exit
}

title() { jq -r .name <<<"$(node)"; }

# Windows of the program on the desktop (the main one and its dialogs).
windows() {
  as_user swaymsg -t get_tree | jq --argjson pid "$mervane_pid" \
    '[.. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con"))] | length'
}

# Pointer input, in the client area's logical pixels.
move() { echo "move $((cx + $1)) $((cy + $2))" >&7; sleep 0.1; }
press() { echo "down ${1:-left}" >&7; sleep 0.1; }
release() { echo "up ${1:-left}" >&7; sleep 0.1; }
click_client() { move "$1" "$2"; press "${3:-left}"; release "${3:-left}"; sleep 0.2; }
double_click() { move "$1" "$2"; press; release; press; release; sleep 0.3; }

# Keys: key [modifier...] KEY (a key name as wtype knows it), text TEXT.
# The first key of a new virtual keyboard is lost, hence the pause first.
key() {
  local mods=() k
  while [ $# -gt 1 ]; do mods+=(-M "$1"); shift; done
  k=$1
  local up=()
  for ((i = ${#mods[@]} - 1; i >= 1; i -= 2)); do up+=(-m "${mods[i]}"); done
  as_user wtype -s 300 "${mods[@]}" -k "$k" "${up[@]}"
  sleep 0.2
}
# keys KEY...: named keys one after another, from one keyboard.
keys() {
  local args=() k
  for k in "$@"; do args+=(-k "$k"); done
  as_user wtype -s 300 -d 50 "${args[@]}"
  sleep 0.2
}
text() { as_user wtype -s 300 -d 20 "$1"; sleep 0.2; }

# shot NAME: a screenshot in device pixels, kept as $work/NAME.png (and
# copied to $MERVANE_SHOTS when set, for a person to look at).
shot() {
  [ -n "${swaysock:-}" ] || return 0
  as_user grim "$work/$1.png" 2>/dev/null || return 0
  if [ -n "${MERVANE_SHOTS:-}" ]; then
    mkdir -p "$MERVANE_SHOTS"
    cp "$work/$1.png" "$MERVANE_SHOTS/$(basename "$0" .sh)-${mode:-}-$1.png"
  fi
}

# colour_at IMAGE X Y: the colour at a point of the client area (logical
# pixels) in a screenshot, as r,g,b.
colour_at() {
  local x=$(((cx + $2) * scale)) y=$(((cy + $3) * scale))
  convert "$1" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
}

# crop_client IMAGE X Y W H OUT: a part of the client area, in device pixels.
crop_client() {
  convert "$1" -crop "$(($4 * scale))x$(($5 * scale))+$(((cx + $2) * scale))+$(((cy + $3) * scale))" +repage "$6"
}

# clip TYPE < data: puts data on the clipboard as another program would.
clip() {
  local data="$work/clip.$RANDOM"
  cat >"$data"
  chmod 644 "$data"
  # (A program started in the background reads no standard input of ours.)
  spawn /dev/null sh -c "exec wl-copy --foreground -t '$1' <'$data'"
  own_pids+=("$spawned")
  sleep 0.4
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/toolbar.sh"
