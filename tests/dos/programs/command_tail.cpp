#include "command_tail.h"

// The command tail of the program segment prefix: a length, then the text, ended by CR.
extern const uint8_t psp_command_tail[128];

// Where the next word is looked for: successive calls walk the tail once.
static uint16_t tail_at = 1;

bool next_word(char *word, uint16_t size)
{
	uint8_t length = psp_command_tail[0];
	uint16_t n = 0;
	while (tail_at <= length && psp_command_tail[tail_at] == ' ')
		tail_at++;
	while (tail_at <= length && psp_command_tail[tail_at] > ' ') {
		if (n < size - 1)
			word[n++] = (char)psp_command_tail[tail_at];
		tail_at++;
	}
	word[n] = 0;
	return n != 0;
}
