// The reader as the program the emulated PC runs, with what the machine needs
// to know of it to tell its frontends how much of the document is on screen.
#ifndef QUORLA_HOST_READER_PROGRAM_H
#define QUORLA_HOST_READER_PROGRAM_H

#include <stdint.h>

#include "machine.h"
#include "reader.h"

// Bytes the reader has read into its block and not yet written into a row.
inline uint64_t reader_held_bytes()
{
	return block_length > 0 && read_pos < (uint16_t)block_length ? (uint64_t)(block_length - read_pos) : 0;
}

// Runs the reader once on the PC, as machine_run does.
inline int reader_run(frontend *screen, key_source *keys, const served_document &document = served_document())
{
	return machine_run(reader_main, screen, keys, document, reader_held_bytes);
}

#endif
