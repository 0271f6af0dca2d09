// A terminal given back after a fault: SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS or SIGABRT (an uncaught exception too), raised by quorla
// itself or sent from outside, ends the process at once, but only after the
// terminal taken over has its normal screen, cursor and modes back. Nothing
// may be built then: what is written was set beforehand.
#ifndef QUORLA_HOST_FAULT_RESTORE_H
#define QUORLA_HOST_FAULT_RESTORE_H

#include <stddef.h>
#include <termios.h>

// Catches the faults (but those ignored when quorla started): each gives the
// terminals set below back, then ends the process by the same signal with
// its default action, so the exit status and any core dump are the signal's.
void fault_restore_install();

// While quorla holds the terminal on fd: a fault writes these bytes to it (at
// most FAULT_RESTORE_BYTES), then sets these modes on it unless modes is
// null. Replaces what was set for fd before; at most four terminals.
void fault_restore_set(int fd, const char *bytes, size_t length, const struct termios *modes);

// The terminal on fd, set above, is one asked questions as it shows the
// picture, whose answers come on answers_fd: after the bytes a fault asks it
// for its status and reads answers_fd up to that answer (for at most a
// second), so that no answer still on its way is echoed to the shell.
void fault_restore_answers(int fd, int answers_fd);

// The terminal on fd is given back: a fault leaves it alone.
void fault_restore_forget(int fd);

#define FAULT_RESTORE_BYTES 256

#endif
