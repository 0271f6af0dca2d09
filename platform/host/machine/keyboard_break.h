// The keyboard break: Ctrl-C, Ctrl-Break, a closed window, the end of the keys
// and every signal whose default is to end the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, ...) end the run at once, without the
// reader's shutdown. Anything may ask for one; only the machine takes it.
#ifndef QUORLA_HOST_KEYBOARD_BREAK_H
#define QUORLA_HOST_KEYBOARD_BREAK_H

// Catches as breaks SIGINT, SIGTERM, SIGHUP and every other signal that would
// end the process without the screen given back (but those ignored when
// quorla started, as under nohup). SIGPIPE and SIGXFSZ are ignored instead:
// they come of quorla's own writes, which then fail with EPIPE or EFBIG and
// are told as write errors. The faults are caught as fault_restore.h says.
void break_install();

// Asks for a break with this exit status; the machine takes it at its next check.
void break_request(int status);

// True while a break is waiting to be taken: a wait should return now.
bool break_pending();

// The status of the waiting break, which is no longer waiting; 0 when none was.
int break_take();

// Has restore run before the process ends by a signal in break_end_by_signal,
// and at exit; for what a key source set on the terminal. At most four.
void break_at_end(void (*restore)());

// When a caught signal gave the run its exit status, ends the process by that
// signal with its default action, as the convention for a program that catches
// one asks: a calling shell then sees the signal, and a script stops too.
// Returns when no signal ended the run.
void break_end_by_signal(int status);

#endif
