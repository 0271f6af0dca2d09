# Sourced by the tests that show a program in a pane of a private tmux server
# of their own. Needs $case_name; makes $work, a scratch folder removed at the
# end (kept with KEEP_WORK set), and the server, ended at the end.
work=$(mktemp -d)
socket="quorla-$(basename "$0" .sh)-$$-$case_name"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
	tmux_ kill-server 2>/dev/null || true
	[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Polls a condition for up to 60 s.
wait_for() {
	local deadline=$((SECONDS + 60))
	until "$@"; do
		[ "$SECONDS" -lt "$deadline" ] || return 1
		sleep 0.05
	done
}

pane_text() { tmux_ capture-pane -p -t t; }
shows() { pane_text | grep -q -- "$1"; }
