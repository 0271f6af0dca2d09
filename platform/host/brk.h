// The keyboard break: Ctrl-C, Ctrl-Break, a closed window, the end of the keys
// and the signals SIGINT, SIGTERM and SIGHUP end the process at once, without
// the reader's shutdown.
#ifndef QUORLA_HOST_BRK_H
#define QUORLA_HOST_BRK_H

#define BREAK_STATUS 130

// Catches SIGINT, SIGTERM and SIGHUP as breaks.
void break_install();

// Asks for a break with this exit status; it is taken at the next check.
void break_request(int status);

// True while a break is waiting to be taken.
bool break_pending();

// Takes a waiting break: screen given back, exit recorded, process ended.
void break_check();

// Takes a break with this status now.
[[noreturn]] void break_now(int status);

// Lets an embedding program end a break its own way (the tests jump back
// out of the run); the default ends the process with the status.
void break_ending(void (*end)(int status));

#endif
