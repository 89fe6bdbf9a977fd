#!/usr/bin/env bash
# The show's failures that can be made to happen for real: each ends with its
# exit code and one plain line on standard error saying what is missing, and
# nothing else (no SDL, Wayland or Mesa chatter).
source "$(dirname "$0")/lib.sh"

# Without its dialog: GTK gets a Wayland display that does not exist, so the
# default choice (full screen at 1024 x 768) stands.
nodialog=(env GDK_BACKEND=wayland WAYLAND_DISPLAY=selvatrix-none-$$)

# show_fails WHAT CODE LINE PREFIX...: runs PREFIX... with the show and wants
# exit code CODE and the one LINE on standard error.
show_fails() {
  local what=$1 want=$2 line=$3 code=0
  shift 3
  "$@" timeout 30 "$SELVATRIX" >"$scratch/out.log" 2>"$scratch/err.log" || code=$?
  [ "$code" = "$want" ] || fail "$what: exit code $code, wanted $want; it said: $(cat "$scratch/err.log")"
  [ ! -s "$scratch/out.log" ] || fail "$what: printed on standard output: $(cat "$scratch/out.log")"
  one_line "$scratch/err.log" "$line" "$what"
  echo "ok: $what: $code, '$(cat "$scratch/err.log")'"
}

# No display at all, with and without XDG_RUNTIME_DIR (without it libwayland complains).
nothing=$(mktemp -d "$scratch/runtime-XXXXXX")
show_fails "no display" 255 "selvatrix: no display: DISPLAY is not set" env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
show_fails "no display, a runtime directory" 255 "selvatrix: no display: DISPLAY is not set" \
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$nothing"

# An X server without GLX: no GL context.
start_xvfb 1024x768 24 -extension GLX
show_fails "no GLX" 255 "selvatrix: no GL context on display $DISPLAY: is a GL driver installed?" "${nodialog[@]}"
stop_xvfb
# A display no server answers for (a number other tests do not take).
gone=""
for n in $(seq 29000 29100); do [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { gone=":$n"; break; }; done
show_fails "display gone" 255 "selvatrix: cannot open display $gone:" env DISPLAY="$gone"

# Full screen at 1024 x 768 on a screen that offers only 800 x 600: -1, no
# window. The dialog offers only the screen's modes, so only the default can ask for it.
start_xvfb 800x600
show_fails "full screen refused" 255 "selvatrix: display $DISPLAY offers no 1024x768 mode at 32 or 16 bits per pixel" \
  "${nodialog[@]}"
stop_xvfb

# A driver without GL_ARB_texture_env_combine: exit code 0 before anything is loaded.
start_xvfb 1024x768
show_fails "missing extension" 0 "selvatrix: the GL driver (llvmpipe" "${nodialog[@]}" MESA_EXTENSION_MAX_YEAR=2000
grep -q "lacks GL_ARB_texture_env_combine: the show needs OpenGL 1.3-class multitexture" "$scratch/err.log" ||
  fail "missing extension: the line does not name the extension: $(cat "$scratch/err.log")"
# And through the dialog, as a user meets it.
MESA_EXTENSION_MAX_YEAR=2000 launch_show
wait_exit "$pid" 20
[ "$code" = 0 ] || fail "missing extension after the dialog gave exit code $code, wanted 0"
one_line "$scratch/show.log" "selvatrix: the GL driver (llvmpipe" "missing extension after the dialog"
echo "ok: missing extension after the dialog: 0, one line"

# No sound device (no sound server, no card): the show plays silently and
# says so once; ALSA's own complaints stay off the terminal.
(
  unset SDL_AUDIODRIVER
  export PULSE_SERVER="unix:$scratch/no-server"
  launch_show
  window=$(wait_window "$pid") || fail "no sound: no show window appeared"
  for _ in $(seq 200); do grep -q "playing silently" "$scratch/show.log" && break; sleep 0.1; done
  send_escape "$window"
  wait_exit "$pid" 20
  [ "$code" = 0 ] || fail "no sound: exit code $code after Escape, wanted 0"
  one_line "$scratch/show.log" "selvatrix: no sound device: playing silently" "no sound"
)
echo "ok: no sound device: one line, Escape ended with 0"
echo "ok: every failure said why in one line"
