# Shared by the real-window tests: start Mervane in the X server that
# xvfb-run provides, find its window, click and type into it.
work=$(mktemp -d)
mervane_pid=
cleanup() {
  [ -n "$mervane_pid" ] && kill "$mervane_pid" 2>/dev/null
  pkill -f "xclip -selection clipboard" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_mervane BINARY [picture]: starts the program with its own settings
# file and waits for its window.
start_mervane() {
  mkdir -p "$work/bin"
  cp "$1" "$work/bin/mervane"
  shift
  HOME=$work "$work/bin/mervane" "$@" &
  mervane_pid=$!
  for _ in $(seq 1 50); do
    window=$(xdotool search --onlyvisible --classname mervane 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the window did not appear"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # The client area starts inside the 2-pixel border.
  cx=$((X + 2)); cy=$((Y + 2))
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
}

title() { xdotool getwindowname "$window"; }

wait_title() {
  for _ in $(seq 1 50); do
    [[ "$(title)" == "$1" ]] && return 0
    sleep 0.1
  done
  echo "caption is '$(title)', expected '$1'"; return 1
}

# click_client X Y: a left click at a point of the client area.
click_client() { xdotool mousemove --sync $((cx + $1)) $((cy + $2)) click 1; sleep 0.2; }

# The tool bar, folded at the left edge and centred vertically (client 764 x 448).
panel_y=205
unfold_toolbar() { click_client 17 $((panel_y + 19)); }

screen_pixel() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:
}

# clip TYPE < data: puts data on the clipboard as another program would.
clip() { xclip -selection clipboard -t "$1" -i >/dev/null 2>&1; sleep 0.3; }
