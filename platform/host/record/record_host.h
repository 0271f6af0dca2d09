// What the recording asks of the system: a descriptor of its own for the file
// it writes, and how many cores it may compress on. On POSIX in
// record_host_posix.cpp, on Windows in windows/.
#ifndef QUORLA_HOST_RECORD_HOST_H
#define QUORLA_HOST_RECORD_HOST_H

// A new descriptor, of 3 or more and closed when a program is started, for
// the file fd has open (as it was opened: appending stays appending); -1 with
// errno set when there is none.
int record_descriptor_copy(int fd);

// The processor cores quorla may run on, at least 1.
int record_cores();

#endif
