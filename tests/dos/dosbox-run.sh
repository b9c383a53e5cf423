# One headless DOSBox run, for the DOSBox tests and scripts/pictures.sh
# (sourced by them).
#
# dosbox_in DIR AUTOEXEC [CONF] [USER]: writes DIR/dosbox.conf, whose
# [autoexec] holds "@echo off", the lines AUTOEXEC and "exit" (CONF: more
# configuration lines before it), and starts DOSBox on it in DIR, in the
# background, as USER when one is given, with DIR/home as its home. A
# DOSBox that hangs ignores SIGTERM: it is killed after 60 seconds. Its
# exit code goes to DIR/timeout.rc (137 when it was killed), its process
# to the array pids.
dosbox_in() {
  local dir=$1 as=()
  mkdir -p "$dir/home"
  cat >"$dir/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=max
${3:-}
[autoexec]
@echo off
$2
exit
CONF
  if [ -n "${4:-}" ]; then
    chown -R "$4" "$dir/home" "$dir/dosbox.conf"
    as=(setpriv --reuid="$4" --regid="$(id -g "$4")" --clear-groups)
  fi
  (cd "$dir" || exit
   HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     timeout -s KILL 60 "${as[@]}" dosbox -conf dosbox.conf -noconsole -exit >dosbox.log 2>&1
   echo $? >timeout.rc) &
  pids+=($!)
}

# dosbox_wait_all WORK: waits for every run started; each that DOSBox did
# not end by itself (a folder of WORK, named as its case) fails with the
# caller's `fail`.
dosbox_wait_all() {
  wait "${pids[@]}"
  local dir
  for dir in "$1"/*/; do
    case=$(basename "$dir")
    [ "$(cat "$dir/timeout.rc")" = 0 ] || fail "DOSBox did not end (timeout)"
  done
}
