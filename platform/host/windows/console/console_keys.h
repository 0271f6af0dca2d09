// What the console's key events mean on the PC: each press named for the
// PC's one key ladder by its virtual key, which the console gives the same
// for the keypad's moving keys as for the arrows and the rest, and the
// character it types as a code of the code page the PC holds.
#ifndef QUORLA_HOST_CONSOLE_KEYS_H
#define QUORLA_HOST_CONSOLE_KEYS_H

#include <windows.h>

#include "code_page.h"
#include "pc_keys.h"

// The meaning of one key event; a release, a modifier alone, or a character
// the code page lacks is no key (count 0).
pc_key console_key_press(const KEY_EVENT_RECORD &event, const code_page &page);

#endif
