# Sourced by the tests that run programs under a private X server of their own.
# Needs $work, a scratch folder the caller removes.

# wait_for SECONDS COMMAND...: polls the command until it succeeds; false once the seconds have passed.
wait_for() {
	local deadline=$((SECONDS + $1))
	shift
	until "$@"; do
		[ "$SECONDS" -lt "$deadline" ] || return 1
		sleep 0.1
	done
}

# start_x_server SCREEN [XVFB_OPTION...]: a private Xvfb with one screen of SCREEN
# (WIDTHxHEIGHTxDEPTH), made DISPLAY; its pid in xvfb_pid. False, with its log on
# standard output, when it does not start. -noreset: a server that resets when its
# last client leaves can drop a program's connection while it opens, when a probe
# of the test was the only client.
start_x_server() {
	local screen=$1
	shift
	Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
	xvfb_pid=$!
	if ! wait_for 30 test -s "$work/display"; then
		echo "Xvfb did not start"
		cat "$work/xvfb.log"
		return 1
	fi
	export DISPLAY=:$(head -1 "$work/display")
	unset WAYLAND_DISPLAY
}

# Waits at most a minute for the run started as $quorla_pid to end, then ends it;
# sets status to its exit status.
finish() {
	local deadline=$((SECONDS + 60))
	while kill -0 "$quorla_pid" 2>/dev/null; do
		if [ "$SECONDS" -ge "$deadline" ]; then
			kill "$quorla_pid"
			break
		fi
		sleep 0.2
	done
	wait "$quorla_pid"
	status=$?
	quorla_pid=
}
