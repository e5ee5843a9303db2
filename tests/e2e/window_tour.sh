#!/usr/bin/env bash
# A new player's first minutes in the real window under Xvfb, driven by xdotool: screenshots of the
# instruction, the first-fish chooser, the cleaning popup, the tank after feeding and clock mode in portrait
# and landscape, then tesseract reads the status line and the popup texts back.
#   tests/e2e/window_tour.sh BUILD_DIR OUT_DIR [LANG]      (run inside xvfb-run; LANG en_US.UTF-8 or ja_JP.UTF-8)
# Clicks are window pixels of the 540 x 960 portrait window (half the 1080 x 1920 canvas).
set -euo pipefail
build=$1
out=$2
lang=${3:-en_US.UTF-8}
mkdir -p "$out"
data=$(mktemp -d)
pid=""
chrony=""
trap 'kill $pid $chrony 2>/dev/null || true; rm -rf "$data"' EXIT
# A real NTP server on loopback, so the clock synchronises and the bonuses are paid.
config=""
chronyd=${PONDREL_CHRONYD:-$(dirname "$0")/../../.cache/peers/chrony/usr/sbin/chronyd}
[ -x "$chronyd" ] || chronyd=/usr/sbin/chronyd
if [ -x "$chronyd" ]; then
  port=$((20000 + RANDOM % 20000))
  printf 'port %s\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\ncmdport 0\nbindcmdaddress /\npidfile %s/chronyd.pid\ndriftfile %s/drift\n' \
    "$port" "$data" "$data" >"$data/chrony.conf"
  "$chronyd" -x -d -u "$(id -un)" -f "$data/chrony.conf" >/dev/null 2>&1 &
  chrony=$!
  printf '{"time": {"ntp_servers": ["127.0.0.1:%s"], "daytime_server": "127.0.0.1:1"}}' "$port" >"$data/config.json"
  config="--config $data/config.json"
  sleep 1
fi
LANG=$lang LC_ALL=$lang ASAN_OPTIONS=detect_leaks=0 "$build/pondrel" --data-dir "$data/save" --log "$out/run.log" $config &
pid=$!
win=""
for _ in $(seq 50); do
  win=$(xdotool search --name '^Pondrel$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "window_tour: no window" >&2; exit 1; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-0.8}"; }
shot() { import -window "$win" "$out/$1.png"; }

sleep 2.5
shot 1_instruction
click 270 604 1.2        # OK
shot 2_chooser
click 418 380 0.8        # the fifth kind
shot 3_confirm
click 201 573 1.0        # Yes
click 270 573 1.5        # "You got a ..."
shot 4_tutorial_cleaning
click 80 890 3.4         # clean up: the popup comes at 2.7 s
shot 5_cleaning_popup
click 270 573 1.5        # OK
for _ in $(seq 10); do click 270 520 1.2; done   # pellets until the fish are full
sleep 1.5
shot 6_after_feeding     # the feeding popup
click 270 573 1.5        # its OK
click 460 890 1.2        # clock mode
shot 7_clock_portrait
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 960 540
sleep 1.5
shot 8_clock_landscape
click 480 300 1.2        # a tap leaves clock mode
shot 9_landscape
kill $pid
wait $pid 2>/dev/null || true
for f in 1_instruction 5_cleaning_popup 6_after_feeding 9_landscape; do
  tesseract "$out/$f.png" "$out/$f" -l eng+jpn >/dev/null 2>&1 || true
done
# What a player must be able to read: the status line and the popups' texts.
if [ "${lang%%_*}" = ja ]; then
  want=("1_instruction:金魚" "5_cleaning_popup:300G" "6_after_feeding:清潔" "9_landscape:清潔")
else
  want=("1_instruction:goldfish" "5_cleaning_popup:300G" "6_after_feeding:Cleanness" "9_landscape:Cleanness")
fi
status=0
for w in "${want[@]}"; do
  f=${w%%:*}
  text=${w#*:}
  if tr -d ' ' <"$out/$f.txt" 2>/dev/null | grep -q "$text"; then
    echo "window_tour: $f reads $text"
  else
    echo "window_tour: $f does not read $text" >&2
    status=1
  fi
done
echo "window_tour: screenshots and OCR in $out"
exit $status
