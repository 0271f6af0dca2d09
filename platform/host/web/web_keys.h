// The page's keys: what a browser key press means on the PC, and the two key
// sources of a run, the page's keyboard and a fixed stream of bytes.
#ifndef QUORLA_WEB_KEYS_H
#define QUORLA_WEB_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include "keys.h"
#include "pc_keys.h"

// What a browser key press means on the PC.
struct web_key : pc_key {};

// The meaning of a press of the key a KeyboardEvent names (its key and code
// fields, in UTF-8), with these modifiers held, as the PC keyboard BIOS gives
// it: the key named as the PC's one key ladder names keys.
web_key web_key_press(const char *key, const char *code, bool shift, bool ctrl, bool alt);

// Keys the page queues as they are pressed; a wait for one lets the page run.
key_source *page_keys();

// The bytes given, each one key, all there at once: as redirected standard input gives them.
key_source *byte_keys(const uint8_t *bytes, size_t count);

#endif
