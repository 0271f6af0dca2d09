#include "font_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <glob.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "psf_font.h"
#include "quote.h"

// No console font comes near this; a bigger file is not a font.
#define FONT_FILE_MAX (16u << 20)

// Reads the bytes of a font file, gzip-compressed or plain; on failure false, with the reason in error.
static bool read_font_file(const char *path, std::vector<uint8_t> &bytes, char *error, size_t error_size)
{
	// Opened without waiting: a FIFO or a device is no font, and must not hold the start up.
	int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	struct stat info;
	if (fd < 0 || fstat(fd, &info) != 0) {
		int cause = errno;
		if (fd >= 0)
			close(fd);
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), strerror(cause));
	}
	if (!S_ISREG(info.st_mode)) {
		close(fd);
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(),
				 S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file");
	}
	// gzread passes a file that is not compressed through unchanged.
	errno = 0;
	gzFile file = gzdopen(fd, "rb");
	if (!file) {
		close(fd);
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(),
				 errno ? strerror(errno) : "cannot be read");
	}
	uint8_t chunk[1 << 16];
	int got;
	while ((got = gzread(file, chunk, sizeof chunk)) > 0 && bytes.size() <= FONT_FILE_MAX)
		bytes.insert(bytes.end(), chunk, chunk + got);
	int status;
	const char *message = gzerror(file, &status);
	if (got < 0 || (status != Z_OK && status != Z_STREAM_END)) {
		// The message belongs to the stream, so it is copied out before the stream is closed.
		font_fail(error, error_size, "%s: %s", quote_name(path).c_str(),
			  status == Z_ERRNO ? strerror(errno) : message);
		gzclose(file);
		return false;
	}
	gzclose(file);
	if (bytes.size() > FONT_FILE_MAX)
		return font_fail(error, error_size, "%s: too big for a console font", quote_name(path).c_str());
	return true;
}

bool font_load(const char *path, vga_font &font, char *error, size_t error_size, const uint32_t *unicode)
{
	std::vector<uint8_t> bytes;
	if (!read_font_file(path, bytes, error, error_size))
		return false;
	char reason[160];
	if (!font_from_psf(bytes.data(), bytes.size(), font, reason, sizeof reason, unicode))
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), reason);
	return true;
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
	char error[256];
	for (const char *pattern : patterns) {
		glob_t found = {};
		if (glob(pattern, 0, nullptr, &found) == 0) {
			for (size_t i = 0; i < found.gl_pathc; i++) {
				if (font_load(found.gl_pathv[i], font, error, sizeof error)) {
					globfree(&found);
					return true;
				}
			}
		}
		globfree(&found);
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
	std::vector<std::vector<uint8_t>> files;
	std::vector<parsed_font> fonts;
	std::vector<std::string> seen;
	char error[256];
	for (const char *pattern : patterns) {
		glob_t found = {};
		if (glob(pattern, 0, nullptr, &found) == 0) {
			for (size_t i = 0; i < found.gl_pathc; i++) {
				std::string path = found.gl_pathv[i];
				if (std::find(seen.begin(), seen.end(), path) != seen.end())
					continue;
				seen.push_back(path);
				std::vector<uint8_t> bytes;
				parsed_font parsed = {};
				if (!read_font_file(path.c_str(), bytes, error, sizeof error))
					continue;
				files.push_back(std::move(bytes));
				if (!parse_font(files.back().data(), files.back().size(), parsed, error,
						sizeof error) ||
				    !parsed.has_table)
					continue;
				sort_table(parsed);
				fonts.push_back(std::move(parsed));
			}
		}
		globfree(&found);
	}
	int missing = 0;
	for (int code = 0; code < 256; code++) {
		int glyph = -1;
		const parsed_font *from = nullptr;
		for (const parsed_font &parsed : fonts) {
			glyph = glyph_for(parsed, unicode[code]);
			if (glyph >= 0) {
				from = &parsed;
				break;
			}
		}
		if (!from) {
			missing++;
			memset(font.glyphs[code], 0, FONT_HEIGHT);
			continue;
		}
		copy_glyph(*from, code == 0 ? -1 : glyph, font.glyphs[code]);
	}
	return missing;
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
