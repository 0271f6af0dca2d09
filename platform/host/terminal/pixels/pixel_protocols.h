// The protocols by which a terminal may show the picture in pixels, in one
// table: each its name (as the program's options take it), whether the
// terminal's answers say it shows them, and its canvas. A new protocol is a
// canvas class and a row of the table; the names for options, help and
// messages all come from here.
#ifndef QUORLA_HOST_PIXEL_PROTOCOLS_H
#define QUORLA_HOST_PIXEL_PROTOCOLS_H

#include <stddef.h>

#include <memory>
#include <string>

#include "graphics_probe.h"
#include "pixel_canvas.h"

struct pixel_protocol {
	const char *name;
	// True when the terminal's answers say it shows this protocol.
	bool (*answered)(const graphics_answers &answers);
	// A canvas for the terminal that gave these answers.
	std::unique_ptr<pixel_canvas> (*canvas)(const graphics_answers &answers);
};

// The protocols, in the order auto tries them.
extern const pixel_protocol pixel_protocols[];
extern const size_t pixel_protocol_count;

// The protocol of this name; null when there is none.
const pixel_protocol *pixel_protocol_named(const char *name);

// What is asked for: auto (the first protocol the terminal answers for, else
// text cells), one protocol, or text cells.
struct graphics_choice {
	bool automatic = true;
	const pixel_protocol *protocol = nullptr;   // the one asked for; null and not automatic: text cells
};

// Reads auto, text or a protocol's name; false for anything else.
bool graphics_choice_parse(const char *name, graphics_choice &choice);

// The names a choice is read from, as a message or the help lists them: "auto, kitty, sixel or text".
std::string graphics_choice_names();

// What auto takes, in order, as the help says it: "kitty, else sixel, else text cells".
std::string graphics_auto_order();

// The protocol a choice comes to on a terminal with these answers; null: text cells.
const pixel_protocol *graphics_pick(const graphics_choice &choice, const graphics_answers &answers);

// True when the choice needs the terminal's answers.
inline bool graphics_choice_probes(const graphics_choice &choice)
{
	return choice.automatic || choice.protocol;
}

#endif
