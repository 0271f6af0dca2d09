// What the window's keys mean on the PC: SDL's key events named for the PC's
// one key ladder, and typed text as the values the PC keyboard BIOS would give.
#ifndef QUORLA_HOST_WINDOW_KEYS_H
#define QUORLA_HOST_WINDOW_KEYS_H

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>

#include "pc_keys.h"

// The meaning of one key press: its key code named as the ladder names keys.
pc_key window_key_press(const SDL_Keysym &key);

// The PC key values of typed UTF-8 text: each character as its code page 437
// code; characters the code page lacks, and bytes that are not UTF-8, give none.
// At most size values go into values; returns how many.
size_t window_text_keys(const char *text, uint8_t *values, size_t size);

#endif
