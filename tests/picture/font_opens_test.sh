#!/usr/bin/env bash
# The real quorla reads each console font at most once a run, however many code
# pages it looks at: --help (which lists the code pages the fonts draw whole), a
# code page named outright, and the default one. Opens are counted with strace.
# Usage: font_opens_test.sh PATH-TO-QUORLA SAMPLE-DOCUMENT
set -euo pipefail
quorla=$(realpath "$1")
sample=$(realpath "$2")
command -v strace >/dev/null || { echo "strace is not installed (scripts/setup installs it)"; exit 77; }
ls /usr/share/consolefonts/*.psf* >/dev/null 2>&1 || { echo "no console fonts are installed"; exit 77; }
work=$(mktemp -d /tmp/quorla-font-opens-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\033' >keys
# LeakSanitizer cannot look at a process that strace follows.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

fail() { echo "FAIL: $*" >&2; exit 1; }
for run in "--help" "--display=none --codepage=866 $sample" "--record=roll.gif $sample"; do
	# shellcheck disable=SC2086
	strace -f -qq -e trace=openat,open -o log "$quorla" $run <keys >/dev/null 2>err || fail "$run: $(cat err)"
	grep -o '"/usr/share/[^"]*consolefonts/[^"]*"' log | sort | uniq -c | sort -rn >opened
	[ -s opened ] || fail "$run: opened no console font"
	read -r count name <opened
	[ "$count" -eq 1 ] || fail "$run: opened $name $count times"
	echo "ok: $run opens $(wc -l <opened) fonts, each once"
done
