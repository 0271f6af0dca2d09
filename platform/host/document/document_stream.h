// Streams as the document: standard input, a FIFO, a /dev/fd/N or any other
// name that is not a regular file. They are opened before the run and their
// first block is taken then, so that text can be told from bytes; a break
// ends every wait here.
#ifndef QUORLA_HOST_DOCUMENT_STREAM_H
#define QUORLA_HOST_DOCUMENT_STREAM_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// For FILE "-": moves the document, standard input, to a descriptor of its own and
// makes the controlling terminal standard input in its place, so that the keys come
// from there or from the window, as they do when no input is redirected. Without a
// terminal, standard input becomes /dev/null: the window's keys, or none at all.
// Gives the document's descriptor, or -1 when no descriptor is left for it.
int take_document_from_stdin();

// Opens a named stream to read it as standard input is read; -1 with errno set
// (EINTR for a break, which also ends a FIFO's wait for its writer).
int open_stream(const char *name);

// Reads the first block of a descriptor: up to its size, until the end, or, once
// a stream has given something, until it has nothing more for a moment. Gives the
// count, or -1 with errno set (EINTR for a break).
ssize_t read_first_block(int fd, uint8_t *buffer, size_t size, bool stream);

#endif
