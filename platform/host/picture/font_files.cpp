#include "font_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cp437.h"
#include "hex_font.h"
#include "psf_font.h"
#include "quote.h"

namespace {

// The system's console fonts, each read at most once a run: the directories are
// listed once, and each font's glyphs and table kept once read.
class system_fonts {
public:
	// The fonts a pattern (a directory, a slash and a shell pattern of names)
	// matches, in the order glob would give them.
	const std::vector<std::string> &matching(const char *pattern)
	{
		auto known = matches.find(pattern);
		if (known != matches.end())
			return known->second;
		const char *slash = strrchr(pattern, '/');
		std::string directory(pattern, slash), names = slash + 1;
		std::vector<std::string> &found = matches[pattern];
		for (const std::string &name : listing(directory)) {
			if (fnmatch(names.c_str(), name.c_str(), FNM_PERIOD) == 0)
				found.push_back(directory + "/" + name);
		}
		return found;
	}

	// The font of this file; null when it cannot be read or is no font.
	const parsed_font *font(const std::string &path)
	{
		auto known = fonts.find(path);
		if (known != fonts.end())
			return known->second.get();
		std::unique_ptr<parsed_font> parsed(new parsed_font);
		char error[256];
		// Every code point is kept: the fonts serve every code page asked for in the run.
		if (!read_font_file(path.c_str(), {}, *parsed, error, sizeof error))
			parsed.reset();
		return (fonts[path] = std::move(parsed)).get();
	}

private:
	// The names in a directory, sorted as glob sorts them; none when it cannot be read.
	const std::vector<std::string> &listing(const std::string &directory)
	{
		auto known = listings.find(directory);
		if (known != listings.end())
			return known->second;
		std::vector<std::string> &names = listings[directory];
		if (DIR *dir = opendir(directory.c_str())) {
			while (const dirent *entry = readdir(dir))
				names.push_back(entry->d_name);
			closedir(dir);
		}
		std::sort(names.begin(), names.end(),
			  [](const std::string &a, const std::string &b) { return strcoll(a.c_str(), b.c_str()) < 0; });
		return names;
	}

	std::map<std::string, std::vector<std::string>> listings, matches;
	std::map<std::string, std::unique_ptr<parsed_font>> fonts;
};

system_fonts &installed_fonts()
{
	static system_fonts fonts;
	return fonts;
}

}

bool font_load_system(vga_font &font)
{
	// The VGA's own look first, then fonts that merely cover code page 437.
	static const char *const patterns[] = {
		"/usr/share/consolefonts/default8x16.psf*",   "/usr/share/consolefonts/Uni2-VGA16.psf*",
		"/usr/share/consolefonts/Lat15-VGA16.psf*",   "/usr/share/consolefonts/*-VGA16.psf*",
		"/usr/share/consolefonts/Unifont*8x16*.psf*", "/usr/share/kbd/consolefonts/default8x16.psf*",
		"/usr/share/kbd/consolefonts/*8x16*.psf*",
	};
	system_fonts &fonts = installed_fonts();
	char error[256];
	for (const char *pattern : patterns) {
		for (const std::string &path : fonts.matching(pattern)) {
			const parsed_font *parsed = fonts.font(path);
			if (parsed && font_from_parsed(*parsed, font, error, sizeof error, cp437_unicode))
				return true;
		}
	}
	return false;
}

int font_build_system(const uint32_t *unicode, vga_font &font)
{
	// The VGA's own glyphs first, then the VGA-styled fonts of the console, the broadest first.
	static const char *const patterns[] = {
		"/usr/share/consolefonts/default8x16.psf*",     "/usr/share/consolefonts/Uni2-VGA16.psf*",
		"/usr/share/consolefonts/Uni1-VGA16.psf*",      "/usr/share/consolefonts/Lat15-VGA16.psf*",
		"/usr/share/consolefonts/Lat2-VGA16.psf*",      "/usr/share/consolefonts/Lat7-VGA16.psf*",
		"/usr/share/consolefonts/CyrSlav-VGA16.psf*",   "/usr/share/consolefonts/Greek-VGA16.psf*",
		"/usr/share/consolefonts/FullGreek-VGA16.psf*", "/usr/share/consolefonts/Hebrew-VGA16.psf*",
		"/usr/share/consolefonts/*-VGA16.psf*",         "/usr/share/kbd/consolefonts/default8x16.psf*",
	};
	system_fonts &fonts = installed_fonts();
	std::vector<const parsed_font *> in_order;
	std::vector<std::string> seen;
	for (const char *pattern : patterns) {
		for (const std::string &path : fonts.matching(pattern)) {
			if (std::find(seen.begin(), seen.end(), path) != seen.end())
				continue;
			seen.push_back(path);
			const parsed_font *parsed = fonts.font(path);
			if (parsed && parsed->has_table)
				in_order.push_back(parsed);
		}
	}
	bool missing[256] = {};
	for (int code = 0; code < 256; code++) {
		int glyph = -1;
		const parsed_font *from = nullptr;
		for (const parsed_font *parsed : in_order) {
			glyph = glyph_for(*parsed, unicode[code]);
			if (glyph >= 0) {
				from = parsed;
				break;
			}
		}
		if (!from) {
			missing[code] = true;
			memset(font.glyphs[code], 0, FONT_HEIGHT);
			continue;
		}
		copy_glyph(*from, code == 0 ? -1 : glyph, font.glyphs[code]);
	}
	// What no console font draws, Unifont may.
	hex_font_fill(HEX_FONT_SYSTEM_PATH, unicode, missing, font);
	return (int)std::count(missing, missing + 256, true);
}

bool font_for_code_page(const code_page &page, vga_font &font)
{
	return page.number == 437 ? font_load_system(font) : font_build_system(page.unicode, font) == 0;
}

bool font_glyphs_of_code_pages(std::vector<font_glyph> &glyphs, char *error, size_t error_size)
{
	glyphs.clear();
	std::vector<const code_page *> drawn_by;
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		vga_font font;
		if (!font_for_code_page(page, font))
			return font_fail(error, error_size, "the system's console fonts do not draw code page %u",
					 page.number);
		// Code 0 is drawn blank whatever its character.
		for (int code = 1; code < 256; code++) {
			font_glyph glyph = {page.unicode[code], {}};
			memcpy(glyph.lines, font.glyphs[code], FONT_HEIGHT);
			auto at = std::lower_bound(glyphs.begin(), glyphs.end(), glyph.character,
						   [](const font_glyph &g, uint32_t c) { return g.character < c; });
			if (at == glyphs.end() || at->character != glyph.character) {
				drawn_by.insert(drawn_by.begin() + (at - glyphs.begin()), &page);
				glyphs.insert(at, glyph);
			} else if (memcmp(at->lines, glyph.lines, FONT_HEIGHT) != 0) {
				return font_fail(error, error_size,
						 "U+%04X is drawn one way in code page %u, another in %u",
						 glyph.character, drawn_by[at - glyphs.begin()]->number, page.number);
			}
		}
	}
	return true;
}
