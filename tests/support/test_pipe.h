// A pipe for a test to write a document into before a run reads it, as
// standard input would give it: the one call that differs between POSIX and
// Windows.
#ifndef QUORLA_TESTS_TEST_PIPE_H
#define QUORLA_TESTS_TEST_PIPE_H

// Opens a pipe of bytes as they are (ends[0] to read, ends[1] to write) that
// holds at least 64 KiB unread; false when it cannot.
bool test_pipe(int ends[2]);

#endif
