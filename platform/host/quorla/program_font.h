// The font a code page is drawn with when no font file is named: on Linux
// the system's console fonts (program_font_posix.cpp), on Windows the glyphs
// built into the program.
#ifndef QUORLA_HOST_PROGRAM_FONT_H
#define QUORLA_HOST_PROGRAM_FONT_H

#include <string>

#include "code_page.h"
#include "font.h"

// The whole font of the code page; false when the system cannot draw every code of it.
bool program_font_for(const code_page &page, vga_font &font);

// What the user can do where program_font_for fails, as a message ends.
std::string program_font_missing(const code_page &page);

#endif
