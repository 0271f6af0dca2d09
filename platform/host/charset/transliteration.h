// The step of the one conversion that each implementation makes its own: what
// a character the code page's table lacks becomes in that code page.
#ifndef QUORLA_CHARSET_TRANSLITERATION_H
#define QUORLA_CHARSET_TRANSLITERATION_H

#include <stddef.h>
#include <stdint.h>

#include "code_page.h"

struct transliterator;

// A transliterator into page; null, with errno set, when it cannot be had.
transliterator *transliterator_open(const code_page &page);

// The bytes of the code page that stand for a character its table lacks, into
// bytes (room for max), and their count, which is 0 for a character with no look
// of its own; false when there are none, and the character shows as '?'.
bool transliterate(transliterator &converter, uint32_t character, uint8_t *bytes, size_t max, size_t &length);

void transliterator_close(transliterator *converter);

#endif
