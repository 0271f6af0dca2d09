// Reading what an input descriptor has, as keys come: the one loop behind
// every key source that reads bytes (redirected standard input, a terminal).
#ifndef QUORLA_HOST_INPUT_BYTES_H
#define QUORLA_HOST_INPUT_BYTES_H

#include <stddef.h>
#include <stdint.h>

enum input_result {
	INPUT_BYTES,    // some bytes came
	INPUT_NONE,     // none came in the time given
	INPUT_END,      // none can come any more: the end of input, or an input that cannot be read
	INPUT_BREAK,    // a break is waiting: the wait was cut short for it
	INPUT_SIGNAL,   // another signal cut the wait short (a resize, say): the caller may look and wait again
};

// Reads what fd has into bytes (at most room of them, room > 0), waiting up to
// timeout_ms for some (0: not at all; -1: until bytes, the end or a break);
// got is set to the count read.
input_result input_read(int fd, uint8_t *bytes, size_t room, int timeout_ms, size_t &got);

#endif
