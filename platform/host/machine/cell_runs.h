// The inner loops of the emulated adapter's text and fill operations: cells
// stored sixteen at a time, the text looked at sixteen bytes at a time.
#ifndef QUORLA_HOST_CELL_RUNS_H
#define QUORLA_HOST_CELL_RUNS_H

#include <stdint.h>

// Stores high | byte as a cell for each byte of text before its first CR or tab,
// no more than room of them, looking at no more than count bytes; returns how
// many bytes came before that CR or tab, count when none did.
uint32_t store_text_run(uint16_t *cells, const uint8_t *text, uint32_t count, uint32_t room, uint16_t high);

// Stores value into count cells.
void store_fill(uint16_t *cells, uint32_t count, uint16_t value);

#endif
