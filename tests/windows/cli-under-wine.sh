#!/usr/bin/env bash
# twinlace-cli.exe under wine: a pair with non-ASCII names, byte for byte what
# sox -M writes, and an output replaced while another program reads it.
# Usage: cli-under-wine.sh TWINLACE-CLI.EXE HOLD_OPEN.EXE
set -euo pipefail
cli=$1 hold=$2
export LC_ALL=C.UTF-8 WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$(dirname "$cli")/../wine-prefix}
work=$(mktemp -d "${TMPDIR:-/tmp}/twinlace-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAILED: $*" >&2; exit 1; }

left="Ünïcødé Tön 音.L.wav" right="Ünïcødé Tön 音.R.wav" output="Ünïcødé Tön 音.stereo.wav"
sox -D -V1 -n -r 48000 -b 16 -c 1 -t wavpcm "$left" synth 0.5 sine 440
sox -D -V1 -n -r 48000 -b 16 -c 1 -t wavpcm "$right" synth 0.5 sine 660
sox -D -V1 -M "$left" "$right" -t wavpcm reference.wav

summary=$(wine "$cli" "$left" "$right")
[ "$summary" = "Wrote $output (24000 frames, 48000 Hz, 16-bit stereo)"$'\r' ] || fail "summary: $summary"
cmp -s reference.wav "$output" || fail "the output differs from sox -M"
echo "non-ASCII pair: $summary"

# Another program reads the output meanwhile. Letting others delete the file
# (FILE_SHARE_DELETE), Windows 10 and later let a rename with POSIX semantics
# replace it; wine refuses as older Windows does. Either way the output is
# replaced whole or refused with the older file whole, and nothing is left.
for sharing in read-delete read; do
  echo older >held.wav
  before=$(ls -A)
  wine "$hold" held.wav "$sharing" 4 >held.log &
  for _ in $(seq 100); do grep -q open held.log 2>/dev/null && break; sleep 0.1; done
  set +e
  message=$(wine "$cli" -q -f "$left" "$right" held.wav 2>&1)
  status=$?
  set -e
  wait
  rm -f held.log
  if [ "$status" = 0 ]; then
    [ "$sharing" = read-delete ] || fail "replaced a file locked against deleting"
    cmp -s reference.wav held.wav || fail "the output was replaced but differs"
    echo "$sharing: replaced while read"
  else
    [ "$status" = 1 ] || fail "$sharing: exit $status ($message)"
    [ "$(cat held.wav)" = older ] || fail "$sharing: the older output was changed"
    echo "$sharing: refused, older output whole: $message"
  fi
  [ "$(ls -A)" = "$before" ] || fail "$sharing: something was left behind: $(ls -A)"
  rm -f held.wav
done

# --md5 under wine: BCrypt's digest is md5sum's of the samples, and --verify
# catches one flipped byte.
wine "$cli" -q --md5 "$left" "$right" md5.wav
digest=$(sox md5.wav -t raw - | md5sum | cut -c1-32)
verified=$(wine "$cli" --verify md5.wav)
[ "${verified%%$'\r'*}" = "verified: md5.wav: $digest" ] || fail "--verify: $verified"
last=$(( $(stat -c %s md5.wav) - 1 ))
byte=$(tail -c 1 md5.wav | od -An -tu1 | tr -d ' ')
printf "\\$(printf %03o $(( byte ^ 1 )))" | dd of=md5.wav bs=1 seek="$last" conv=notrunc status=none
set +e
mismatch=$(wine "$cli" --verify md5.wav)
status=$?
set -e
[ "$status" = 1 ] && [[ "$mismatch" == "mismatch: md5.wav: "* ]] || fail "--verify missed a flipped byte: $status $mismatch"
echo "md5: $digest stored and checked, a flipped byte caught"
