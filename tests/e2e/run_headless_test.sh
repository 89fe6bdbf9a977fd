#!/usr/bin/env bash
# scripts/run-headless.sh, as run.sh uses it without a display: it answers a
# setup dialog that appears late (a loaded machine), and it never waits for
# ever: a show that does not end in time is stopped with a message and 124.
source "$(dirname "$0")/lib.sh"
: "${SELVATRIX_SOURCE_DIR:?source directory}"
headless=$SELVATRIX_SOURCE_DIR/scripts/run-headless.sh
start_xvfb 1024x768
export PULSE_SERVER="unix:$scratch/no-server"

# A show that starts 40 s late (as on a loaded machine), longer than any
# fixed count of looks for its dialog lasts. Once the show's own window is up
# the dialog was answered; Escape then ends the show, and the script reports
# its exit code.
cat >"$scratch/slow-show" <<SHOW
#!/usr/bin/env bash
sleep 40
exec "$SELVATRIX"
SHOW
chmod +x "$scratch/slow-show"
"$headless" "$scratch/slow-show" >"$scratch/headless.log" 2>&1 &
script_pid=$!
window=""
for _ in $(seq 600); do
  for id in $(xdotool search --onlyvisible --name '^Selvatrix / Brevinor$' 2>/dev/null || true); do window=$id; done
  [ -n "$window" ] && break
  kill -0 "$script_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || fail "the late dialog was not answered: $(cat "$scratch/headless.log")"
send_escape "$window"
wait_exit "$script_pid" 30
[ "$code" = 0 ] || fail "run-headless ended with $code after Escape, wanted 0: $(cat "$scratch/headless.log")"
grep -q "The show ended with exit code 0." "$scratch/headless.log" || fail "no closing line: $(cat "$scratch/headless.log")"
echo "ok: a dialog 40 s late was answered"

# A show that never ends: stopped after the limit, with a message and 124.
cat >"$scratch/stuck-show" <<SHOW
#!/usr/bin/env bash
echo \$\$ >"$scratch/stuck.pid"
exec sleep 600
SHOW
chmod +x "$scratch/stuck-show"
started=$(date +%s)
code=0
SELVATRIX_HEADLESS_LIMIT=3 "$headless" "$scratch/stuck-show" >"$scratch/stuck.log" 2>&1 || code=$?
elapsed=$(( $(date +%s) - started ))
[ "$code" = 124 ] || fail "a stuck show gave $code, wanted 124: $(cat "$scratch/stuck.log")"
[ "$elapsed" -le 15 ] || fail "a stuck show was stopped only after $elapsed s"
grep -q "the show has not ended after 3 s" "$scratch/stuck.log" || fail "no message: $(cat "$scratch/stuck.log")"
! kill -0 "$(cat "$scratch/stuck.pid")" 2>/dev/null || fail "the stuck show is still running"
echo "ok: a stuck show stopped after $elapsed s with 124"
