// The DOS file and console services the reader uses.
#ifndef QUORLA_PLATFORM_DOS_H
#define QUORLA_PLATFORM_DOS_H

#include <stdint.h>

// Opens an existing file read-only, in binary; a handle, or negative when it cannot be opened.
int16_t open_document(const char *name);

// Reads up to size bytes into buffer: the count, 0 at the end of the file, negative on failure.
int16_t read_block(int16_t handle, uint8_t *buffer, uint16_t size);

// Releases the handle.
void close_document(int16_t handle);

// True when a key is waiting on standard input; the key stays waiting.
bool key_ready();

// Waits for a key on standard input and gives its value, without echo.
uint8_t read_key();

#endif
