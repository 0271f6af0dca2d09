/*
 * Turns an option's name and the terminal's answers into the protocol to draw with. Parsing, help
 * texts and picking all walk one table, so a row's place in it is its rank for auto. The pointers
 * handed out point into that table.
 */
#include "pixel_protocols.h"

#include <string.h>

#include "kitty_output.h"
#include "sixel_output.h"

const pixel_protocol pixel_protocols[] = {
	{"kitty", [](const graphics_answers &a) { return a.kitty; }, kitty_canvas},
	{"sixel", [](const graphics_answers &a) { return a.sixel; }, sixel_canvas},
};

// Counted here, as the header declares the array without a bound and sizeof needs one.
const size_t pixel_protocol_count = sizeof pixel_protocols / sizeof pixel_protocols[0];

const pixel_protocol *pixel_protocol_named(const char *name)
{
	for (const pixel_protocol &p : pixel_protocols) {
		if (strcmp(name, p.name) == 0)
			return &p;
	}
	return nullptr;
}

bool graphics_choice_parse(const char *name, graphics_choice &choice)
{
	// Filled apart from choice, so an unknown name leaves the caller's value as it was.
	graphics_choice read;
	if (strcmp(name, "text") == 0) {
		read.automatic = false;
	} else if (strcmp(name, "auto") != 0) {
		read.automatic = false;
		read.protocol = pixel_protocol_named(name);
		if (!read.protocol)
			return false;
	}
	choice = read;
	return true;
}

std::string graphics_choice_names()
{
	std::string names = "auto";
	for (const pixel_protocol &p : pixel_protocols)
		names += std::string(", ") + p.name;
	return names + " or text";
}

std::string graphics_auto_order()
{
	std::string order;
	for (const pixel_protocol &p : pixel_protocols)
		order += std::string(p.name) + ", else ";
	return order + "text cells";
}

const pixel_protocol *graphics_pick(const graphics_choice &choice, const graphics_answers &answers)
{
	// A protocol asked for by name is taken whatever the answers say; text comes out as null.
	if (!choice.automatic)
		return choice.protocol;
	for (const pixel_protocol &p : pixel_protocols) {
		if (p.answered(answers))
			return &p;
	}
	return nullptr;
}
