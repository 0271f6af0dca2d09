// The words a DOS program was started with, from the command tail of its
// program segment prefix.
#ifndef QUORLA_TESTS_DOS_COMMAND_TAIL_H
#define QUORLA_TESTS_DOS_COMMAND_TAIL_H

#include <stdint.h>

// Copies the next blank-separated word of the command tail into word, ended
// by 0 and cut at size - 1 characters; false when no word is left.
bool next_word(char *word, uint16_t size);

#endif
