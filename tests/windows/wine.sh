#!/usr/bin/env bash
# Runs Windows programs under wine in a prefix of the build's own, so that
# nothing of the user's wine is read or changed, and no message of wine's own
# mixes with a program's output.
#   wine.sh PREFIX PROGRAM [ARG...]   runs the program (the tests' emulator)
#   wine.sh PREFIX --start            makes the prefix if it is not yet made and
#                                     starts a wine server that stays, so that
#                                     each program starts in tens of milliseconds
#   wine.sh PREFIX --stop             stops that server and every program in it
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
# wine turns the command line, the environment and file names between the
# locale's character set and UTF-16: UTF-8, whatever locale the tests run in,
# so that a name typed in any script reaches the program and the disk as is.
export LC_ALL=C.UTF-8
# The locale's language sets the ANSI code page wine gives a program (1252 for
# C's): a test of another names the locale it runs the program in as
# QUORLA_WINE_LOCALE (wine reads the name, even of a locale not installed, in
# which a name outside ASCII may not pass as is).
program_locale=${QUORLA_WINE_LOCALE:-C.UTF-8}
# No Mono or Gecko: the prefix is made without asking to install them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

made=$WINEPREFIX/made
make_prefix() {
  [ -f "$made" ] && return
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Programs started at once (the tests' discovery) make it once between them.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$made" ]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    touch "$made"
  fi
  exec 9>&-
}

# Starts a wine server with these options (-p: one that stays until --stop),
# false where one runs already. Its output and that of wine's services, which
# the first program starts and which keep that program's handles open, are
# none of a test's: ctest would wait for them to end.
start_server() {
  wineserver "$@" </dev/null >/dev/null 2>&1 || return 1
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
}

case ${1:-} in
  --start)
    make_prefix
    # A server that runs already (the tests' discovery's, or one left by a
    # ctest that was stopped) refuses a second beside it: it goes first.
    start_server -p || {
      wineserver -k
      wineserver -w
      start_server -p
    }
    ;;
  --stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    make_prefix
    start_server || true
    # Through env, as the shell would warn of a locale it does not have.
    exec env LC_ALL="$program_locale" wine "$@"
    ;;
esac
