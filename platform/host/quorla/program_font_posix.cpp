#include "program_font.h"

#include "font_files.h"

bool program_font_for(const code_page &page, vga_font &font)
{
	// Code page 437 is the VGA's own font, as the system has it.
	return font_for_code_page(page, font);
}

std::string program_font_missing(const code_page &page)
{
	return page.number == 437 ? "install console-data or set PC_FONT"
				  : "install console-setup-linux or set PC_FONT";
}
