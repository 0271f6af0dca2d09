// What the program asks of the system it runs on, beside its frontends and
// fonts: the entry its arguments reach in UTF-8, where its keys come from,
// and how it opens a file it writes. On Linux in *_posix.cpp, on Windows in
// windows/.
#ifndef QUORLA_HOST_PROGRAM_HOST_H
#define QUORLA_HOST_PROGRAM_HOST_H

#include <stdio.h>

// quorla itself, given its arguments in UTF-8 by the system's own entry.
int quorla_main(int argc, char **argv);

// True when the keys come from standard input rather than a frontend's own
// keyboard: it is neither a terminal (a console) nor the null device, which
// is no redirection, as for a program started from a desktop launcher.
bool keys_redirected();

// The value of an environment variable in UTF-8 (as the system gives it on
// POSIX; from its UTF-16 on Windows); null when it is not set. It stays
// valid for the rest of the run.
const char *environment_value(const char *name);

// Opens the file at path (UTF-8) to be written from its start, byte for byte
// as written (no line end changed); null, with errno set, when it cannot be.
FILE *open_output_file(const char *path);

#endif
