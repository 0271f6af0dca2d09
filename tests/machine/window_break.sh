#!/usr/bin/env bash
# A document with no line end in the window, under a private X server: the
# reader reads on with no frame drawn, and closing the window must still end
# the run within a block, with the break's status.
# Usage: window_break.sh PATH-TO-QUORLA PATH-TO-X_CLOSE_WINDOW
set -euo pipefail
quorla=$(realpath "$1")
close_window=$(realpath "$2")
work=$(mktemp -d /tmp/quorla-window-break-XXXXXX)
cleanup() {
	[ -z "${quorla_pid:-}" ] || kill -KILL "$quorla_pid" 2>/dev/null || true
	[ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../support/x_server.sh
. "$(dirname "$0")/../support/x_server.sh"
start_x_server 1024x768x24 || exit 1

# Far more than can be read in the test's time: the run must end with the line still unread.
truncate -s 1T "$work/zeros.doc"
PC_DISPLAY=window PC_TRACE="$work/trace" "$quorla" "$work/zeros.doc" </dev/null >"$work/out" 2>&1 &
quorla_pid=$!
window_id() { xdotool search --classname '^quorla$' 2>/dev/null | head -1; }
reading() { grep -q 'read 16384 16384' "$work/trace" 2>/dev/null && [ -n "$(window_id)" ]; }
wait_for 60 reading || fail "quorla never showed its window and read on: $(head -c 300 "$work/out"; tail -2 "$work/trace")"
"$close_window" "$(window_id)"
wait_for 20 bash -c "! kill -0 $quorla_pid 2>/dev/null" || fail "closing the window did not end the run"
status=0
wait "$quorla_pid" || status=$?
quorla_pid=
[ "$status" = 130 ] || fail "exit status $status, expected 130"
tail -1 "$work/trace" | grep -qx '[0-9]* exit 130' || fail "last trace line $(tail -1 "$work/trace")"
echo "ok: window_break"
