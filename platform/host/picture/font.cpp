#include "font.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <glob.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cp437.h"
#include "hex_font.h"
#include "quote.h"
#include "utf8.h"

#define PSF1_MAGIC0 0x36
#define PSF1_MAGIC1 0x04
#define PSF1_MODE512 0x01
#define PSF1_MODEHASTAB 0x02
#define PSF1_MODEHASSEQ 0x04
#define PSF1_SEPARATOR 0xFFFF
#define PSF1_STARTSEQ 0xFFFE

#define PSF2_MAGIC 0x864AB572u
#define PSF2_HEADER_SIZE 32
#define PSF2_HAS_UNICODE_TABLE 0x01
#define PSF2_SEPARATOR 0xFF
#define PSF2_STARTSEQ 0xFE

// No console font comes near this; a bigger file is not a font.
#define FONT_FILE_MAX (16u << 20)
#define GLYPHS_MAX 65536u

namespace {

// A glyph's place in the file and the code points the font's table gives it.
struct parsed_font {
	const uint8_t *glyph_data;
	uint32_t glyph_count;
	bool has_table;
	std::vector<std::pair<uint32_t, uint32_t>> table;   // (code point, glyph), in file order
};

bool fail(char *error, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));

bool fail(char *error, size_t size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(error, size, format, args);
	va_end(args);
	return false;
}

uint32_t le32(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool parse_psf1(const uint8_t *bytes, size_t size, parsed_font &font, char *error, size_t error_size)
{
	uint8_t mode = bytes[2], charsize = bytes[3];
	if (charsize != FONT_HEIGHT)
		return fail(error, error_size, "its glyphs are 8x%u, not 8x16", charsize);
	font.glyph_count = mode & PSF1_MODE512 ? 512 : 256;
	size_t table_start = 4 + (size_t)font.glyph_count * charsize;
	if (size < table_start)
		return fail(error, error_size, "it ends inside its glyphs");
	font.glyph_data = bytes + 4;
	font.has_table = (mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ)) != 0;
	if (!font.has_table)
		return true;
	const uint8_t *p = bytes + table_start, *end = bytes + size;
	for (uint32_t glyph = 0; glyph < font.glyph_count; glyph++) {
		bool in_sequence = false;
		for (;;) {
			if (end - p < 2)
				return fail(error, error_size, "its Unicode table is cut short");
			uint16_t value = (uint16_t)(p[0] | p[1] << 8);
			p += 2;
			if (value == PSF1_SEPARATOR)
				break;
			// Sequences of several code points draw combined characters, which a text cell never holds.
			if (value == PSF1_STARTSEQ)
				in_sequence = true;
			else if (!in_sequence)
				font.table.emplace_back(value, glyph);
		}
	}
	return true;
}

bool parse_psf2(const uint8_t *bytes, size_t size, parsed_font &font, char *error, size_t error_size)
{
	if (size < PSF2_HEADER_SIZE)
		return fail(error, error_size, "its header is cut short");
	uint32_t header_size = le32(bytes + 8), flags = le32(bytes + 12), length = le32(bytes + 16);
	uint32_t charsize = le32(bytes + 20), height = le32(bytes + 24), width = le32(bytes + 28);
	if (width != 8 || height != FONT_HEIGHT)
		return fail(error, error_size, "its glyphs are %ux%u, not 8x16", width, height);
	if (charsize != FONT_HEIGHT)
		return fail(error, error_size, "its glyph size %u does not fit 8x16", charsize);
	if (header_size < PSF2_HEADER_SIZE || header_size > size)
		return fail(error, error_size, "its header size %u is wrong", header_size);
	if (length == 0 || length > GLYPHS_MAX)
		return fail(error, error_size, "it claims %u glyphs", length);
	size_t table_start = header_size + (size_t)length * charsize;
	if (size < table_start)
		return fail(error, error_size, "it ends inside its glyphs");
	font.glyph_data = bytes + header_size;
	font.glyph_count = length;
	font.has_table = (flags & PSF2_HAS_UNICODE_TABLE) != 0;
	if (!font.has_table)
		return true;
	const uint8_t *p = bytes + table_start, *end = bytes + size;
	for (uint32_t glyph = 0; glyph < length; glyph++) {
		bool in_sequence = false;
		for (;;) {
			if (p == end)
				return fail(error, error_size, "its Unicode table is cut short");
			if (*p == PSF2_SEPARATOR) {
				p++;
				break;
			}
			if (*p == PSF2_STARTSEQ) {
				in_sequence = true;
				p++;
				continue;
			}
			uint32_t code;
			size_t taken;
			if (utf8_decode(p, (size_t)(end - p), code, taken) != UTF8_CHARACTER)
				return fail(error, error_size, "its Unicode table is not UTF-8");
			p += taken;
			if (!in_sequence)
				font.table.emplace_back(code, glyph);
		}
	}
	return true;
}

}

// Reads a PSF file's glyphs and table; on failure false, with the reason in error.
static bool parse_font(const uint8_t *bytes, size_t size, parsed_font &parsed, char *error, size_t error_size)
{
	if (size >= 4 && bytes[0] == PSF1_MAGIC0 && bytes[1] == PSF1_MAGIC1)
		return parse_psf1(bytes, size, parsed, error, error_size);
	if (size >= 4 && le32(bytes) == PSF2_MAGIC)
		return parse_psf2(bytes, size, parsed, error, error_size);
	return fail(error, error_size, "it is not a PSF console font");
}

// The font's table in code point order, where the first glyph given a code point is the one drawn.
static void sort_table(parsed_font &parsed)
{
	std::stable_sort(parsed.table.begin(), parsed.table.end(),
			 [](const auto &a, const auto &b) { return a.first < b.first; });
}

// The glyph the font draws for a code point; -1 when it has none.
static int glyph_for(const parsed_font &parsed, uint32_t code_point)
{
	auto it = std::lower_bound(parsed.table.begin(), parsed.table.end(), std::make_pair(code_point, 0u),
				   [](const auto &a, const auto &b) { return a.first < b.first; });
	return it != parsed.table.end() && it->first == code_point ? (int)it->second : -1;
}

static void copy_glyph(const parsed_font &parsed, int glyph, uint8_t *lines)
{
	if (glyph < 0)
		memset(lines, 0, FONT_HEIGHT);
	else
		memcpy(lines, parsed.glyph_data + (size_t)glyph * FONT_HEIGHT, FONT_HEIGHT);
}

bool font_from_psf(const uint8_t *bytes, size_t size, vga_font &font, char *error, size_t error_size,
		   const uint32_t *unicode)
{
	parsed_font parsed = {};
	if (!parse_font(bytes, size, parsed, error, error_size))
		return false;

	int glyph_of[256];
	if (!parsed.has_table) {
		// A font without a table is in the PC's own order.
		if (parsed.glyph_count < 256)
			return fail(error, error_size, "it has only %u glyphs and no Unicode table",
				    parsed.glyph_count);
		for (int code = 0; code < 256; code++)
			glyph_of[code] = code;
	} else {
		sort_table(parsed);
		int replacement = glyph_for(parsed, 0xFFFD);
		for (int code = 0; code < 256; code++) {
			glyph_of[code] = glyph_for(parsed, unicode[code]);
			if (glyph_of[code] < 0 && code >= 0x20 && code <= 0x7E)
				return fail(error, error_size, "it has no glyph for \"%c\"", code);
			if (glyph_of[code] < 0)
				glyph_of[code] = replacement;
		}
	}
	for (int code = 0; code < 256; code++)
		copy_glyph(parsed, code == 0 ? -1 : glyph_of[code], font.glyphs[code]);
	return true;
}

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
		return fail(error, error_size, "%s: %s", quote_name(path).c_str(), strerror(cause));
	}
	if (!S_ISREG(info.st_mode)) {
		close(fd);
		return fail(error, error_size, "%s: %s", quote_name(path).c_str(),
			    S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file");
	}
	// gzread passes a file that is not compressed through unchanged.
	errno = 0;
	gzFile file = gzdopen(fd, "rb");
	if (!file) {
		close(fd);
		return fail(error, error_size, "%s: %s", quote_name(path).c_str(),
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
		fail(error, error_size, "%s: %s", quote_name(path).c_str(),
		     status == Z_ERRNO ? strerror(errno) : message);
		gzclose(file);
		return false;
	}
	gzclose(file);
	if (bytes.size() > FONT_FILE_MAX)
		return fail(error, error_size, "%s: too big for a console font", quote_name(path).c_str());
	return true;
}

bool font_load(const char *path, vga_font &font, char *error, size_t error_size, const uint32_t *unicode)
{
	std::vector<uint8_t> bytes;
	if (!read_font_file(path, bytes, error, error_size))
		return false;
	char reason[160];
	if (!font_from_psf(bytes.data(), bytes.size(), font, reason, sizeof reason, unicode))
		return fail(error, error_size, "%s: %s", quote_name(path).c_str(), reason);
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
	bool missing[256] = {};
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
