// The recording frontend: no screen, frames in virtual time, and each frame
// the VGA shows written to a file, with a progress bar on standard error when
// that is a terminal.
#ifndef QUORLA_HOST_RECORD_FRONTEND_H
#define QUORLA_HOST_RECORD_FRONTEND_H

#include <string>

#include "font.h"
#include "frontend.h"

struct record_settings {
	const char *path;   // the file to write; its name gives the format
	int scale;          // whole dots a dot; 0 for the format's own (1 for GIF, 2 for video)
	bool aspect;        // 4:3 as the window shows it, not square dots
};

// Makes the recording ready to start: the format known from the name, the file
// writable and begun under a temporary name. Null, with the reason in error, before
// anything has run when it cannot be.
frontend *record_frontend(const record_settings &settings, const vga_font &font, std::string &error);

#endif
