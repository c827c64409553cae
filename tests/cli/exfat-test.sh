#!/usr/bin/env bash
# twinlace-cli on a real exFAT file system, as a recorder's card is mounted
# through FUSE (no links, no rename that never replaces, names whose case does
# not count): pairs combine and files split without --force, a dry run says
# what the run does, and names that differ only in case are refused.
# Usage: exfat-test.sh TWINLACE-CLI. Skipped (77) where no such file system can
# be mounted here: not root, no FUSE, no exfat-fuse.
set -euo pipefail
cli=$1
[ "$(id -u)" -eq 0 ] && [ -e /dev/fuse ] || { echo "skipped: needs root and /dev/fuse"; exit 77; }
for tool in mkfs.exfat mount.exfat-fuse losetup sox; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/twinlace-exfat.XXXXXX")
card=$work/card device=
cleanup() {
  mountpoint -q "$card" && umount "$card"
  [ -n "$device" ] && losetup -d "$device"
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 64M "$work/card.img"
mkfs.exfat "$work/card.img" >/dev/null
device=$(losetup -f --show "$work/card.img") || { echo "skipped: no loop device"; exit 77; }
mkdir "$card"
mount.exfat-fuse "$device" "$card" >/dev/null 2>&1 || { echo "skipped: exFAT cannot be mounted here"; exit 77; }

failures=0
expect() {  # WHAT EXPECTED GOT
  if [ "$2" != "$3" ]; then echo "$1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
mkdir "$card/take" "$card/case"
sox -D -n -r 48000 -b 16 "$card/take/a.L.wav" synth 0.2 sine 440
sox -D -n -r 48000 -b 16 "$card/take/a.R.wav" synth 0.2 sine 660
sox -D -n -r 48000 -b 16 -c 2 "$card/take/st.wav" synth 0.2 sine 300 sine 500

expect "dry run" "would combine: $card/take/a.L.wav + $card/take/a.R.wav -> $card/take/a.stereo.wav" \
  "$("$cli" -n --batch "$card/take" | head -1)"
set +e
out=$("$cli" --batch "$card/take" 2>&1); status=$?
set -e
expect "batch exit" 0 "$status"
expect "batch line" "combined: $card/take/a.L.wav + $card/take/a.R.wav -> $card/take/a.stereo.wav" "$(head -1 <<<"$out")"
sox -D -M "$card/take/a.L.wav" "$card/take/a.R.wav" "$work/sox.wav"
cmp -s "$work/sox.wav" "$card/take/a.stereo.wav" || { echo "a.stereo.wav differs from sox -M"; failures=$((failures + 1)); }
out=$("$cli" --batch "$card/take" 2>&1 || true)
expect "again" "skipped: $card/take/a.L.wav + $card/take/a.R.wav: $card/take/a.stereo.wav exists - use --force to replace it" "$(head -1 <<<"$out")"

set +e
"$cli" -q --split "$card/take/st.wav"; status=$?
set -e
expect "split exit" 0 "$status"
for channel in 1 2; do
  sox -D "$card/take/st.wav" "$work/ch.wav" remix "$channel"
  marker=$([ "$channel" = 1 ] && echo L || echo R)
  cmp -s <(sox -D "$work/ch.wav" -t raw -) <(sox -D "$card/take/st.$marker.wav" -t raw -) || {
    echo "st.$marker.wav differs from sox remix $channel"; failures=$((failures + 1)); }
done

# Two sets whose outputs differ only in case would be one file here: both refused, with -f too.
for name in a.L a.R A_L A_R; do cp "$card/take/a.L.wav" "$card/case/$name.wav"; done
set +e
out=$("$cli" -f --batch "$card/case" 2>&1); status=$?
set -e
expect "case exit" 1 "$status"
expect "case refusals" 2 "$(grep -c '^refused: .*Another pair would also write' <<<"$out")"
expect "case outputs" "" "$(cd "$card/case" && ls | grep -i stereo || true)"
expect "nothing left behind" "" "$(find "$card" -name '.twl*')"

[ "$failures" -eq 0 ] && echo "exFAT: all as expected"
exit $((failures > 0))
