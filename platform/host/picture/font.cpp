#include "font.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "psf_font.h"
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

// No console font comes near these; a font past them is not one. The largest
// table of the system's fonts gives 2,077 characters, no glyph more than 57.
#define GLYPHS_MAX 65536u
#define TABLE_ENTRIES_MAX 65536u
#define GLYPH_ENTRIES_MAX 256u

bool font_fail(char *error, size_t size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(error, size, format, args);
	va_end(args);
	return false;
}

namespace {

uint32_t le32(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A font's bytes that are all in memory already.
class memory_bytes : public font_bytes {
public:
	memory_bytes(const uint8_t *bytes, size_t size) : bytes(bytes), size(size) {}
	bool reach(size_t end) override { return end <= size; }
	const uint8_t *data() const override { return bytes; }
	const char *failure() const override { return nullptr; }

private:
	const uint8_t *bytes;
	size_t size;
};

// Which code points of a table are kept: those of wanted (sorted), or all when it is empty.
bool kept(const std::vector<uint32_t> &wanted, uint32_t code_point)
{
	return wanted.empty() || std::binary_search(wanted.begin(), wanted.end(), code_point);
}

// Reaches end, else fails with the file's own failure or, where the font simply ends, with cut_short.
bool reach(font_bytes &bytes, size_t end, char *error, size_t error_size, const char *cut_short)
{
	if (bytes.reach(end))
		return true;
	return font_fail(error, error_size, "%s", bytes.failure() ? bytes.failure() : cut_short);
}

// Counts one more entry of the table, within the bounds of a glyph and of the whole.
bool count_entry(uint32_t &in_glyph, uint32_t &in_all, char *error, size_t error_size)
{
	if (++in_glyph > GLYPH_ENTRIES_MAX)
		return font_fail(error, error_size, "its Unicode table gives a glyph more than %u characters",
				 GLYPH_ENTRIES_MAX);
	if (++in_all > TABLE_ENTRIES_MAX)
		return font_fail(error, error_size, "its Unicode table has more than %u entries", TABLE_ENTRIES_MAX);
	return true;
}

void take_glyphs(const font_bytes &bytes, size_t start, parsed_font &font)
{
	const uint8_t *from = bytes.data() + start;
	font.glyph_data.assign(from, from + (size_t)font.glyph_count * FONT_HEIGHT);
}

bool parse_psf1(font_bytes &bytes, const std::vector<uint32_t> &wanted, parsed_font &font, char *error,
		size_t error_size)
{
	const uint8_t *header = bytes.data();
	uint8_t mode = header[2], charsize = header[3];
	if (charsize != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyphs are 8x%u, not 8x16", charsize);
	font.glyph_count = mode & PSF1_MODE512 ? 512 : 256;
	size_t table_start = 4 + (size_t)font.glyph_count * charsize;
	if (!reach(bytes, table_start, error, error_size, "it ends inside its glyphs"))
		return false;
	take_glyphs(bytes, 4, font);
	font.has_table = (mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ)) != 0;
	if (!font.has_table)
		return true;
	size_t at = table_start;
	uint32_t in_all = 0;
	for (uint32_t glyph = 0; glyph < font.glyph_count; glyph++) {
		bool in_sequence = false;
		uint32_t in_glyph = 0;
		for (;;) {
			if (!reach(bytes, at + 2, error, error_size, "its Unicode table is cut short"))
				return false;
			const uint8_t *p = bytes.data() + at;
			uint16_t value = (uint16_t)(p[0] | p[1] << 8);
			at += 2;
			if (value == PSF1_SEPARATOR)
				break;
			if (!count_entry(in_glyph, in_all, error, error_size))
				return false;
			// Sequences of several code points draw combined characters, which a text cell never holds.
			if (value == PSF1_STARTSEQ)
				in_sequence = true;
			else if (!in_sequence && kept(wanted, value))
				font.table.emplace_back(value, glyph);
		}
	}
	return true;
}

bool parse_psf2(font_bytes &bytes, const std::vector<uint32_t> &wanted, parsed_font &font, char *error,
		size_t error_size)
{
	if (!reach(bytes, PSF2_HEADER_SIZE, error, error_size, "its header is cut short"))
		return false;
	const uint8_t *header = bytes.data();
	uint32_t header_size = le32(header + 8), flags = le32(header + 12), length = le32(header + 16);
	uint32_t charsize = le32(header + 20), height = le32(header + 24), width = le32(header + 28);
	if (width != 8 || height != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyphs are %ux%u, not 8x16", width, height);
	if (charsize != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyph size %u does not fit 8x16", charsize);
	if (header_size < PSF2_HEADER_SIZE || !bytes.reach(header_size)) {
		if (bytes.failure())
			return font_fail(error, error_size, "%s", bytes.failure());
		return font_fail(error, error_size, "its header size %u is wrong", header_size);
	}
	if (length == 0 || length > GLYPHS_MAX)
		return font_fail(error, error_size, "it claims %u glyphs", length);
	size_t table_start = header_size + (size_t)length * charsize;
	if (!reach(bytes, table_start, error, error_size, "it ends inside its glyphs"))
		return false;
	font.glyph_count = length;
	take_glyphs(bytes, header_size, font);
	font.has_table = (flags & PSF2_HAS_UNICODE_TABLE) != 0;
	if (!font.has_table)
		return true;
	size_t at = table_start;
	uint32_t in_all = 0;
	for (uint32_t glyph = 0; glyph < length; glyph++) {
		bool in_sequence = false;
		uint32_t in_glyph = 0;
		for (;;) {
			if (!reach(bytes, at + 1, error, error_size, "its Unicode table is cut short"))
				return false;
			uint8_t lead = bytes.data()[at];
			if (lead == PSF2_SEPARATOR) {
				at++;
				break;
			}
			if (!count_entry(in_glyph, in_all, error, error_size))
				return false;
			if (lead == PSF2_STARTSEQ) {
				in_sequence = true;
				at++;
				continue;
			}
			// A character takes at most 4 bytes; the table may end sooner.
			size_t end = at + 4;
			while (!bytes.reach(end) && end > at + 1)
				end--;
			if (bytes.failure())
				return font_fail(error, error_size, "%s", bytes.failure());
			uint32_t code;
			size_t taken;
			if (utf8_decode(bytes.data() + at, end - at, code, taken) != UTF8_CHARACTER)
				return font_fail(error, error_size, "its Unicode table is not UTF-8");
			at += taken;
			if (!in_sequence && kept(wanted, code))
				font.table.emplace_back(code, glyph);
		}
	}
	return true;
}

}

// Reads a PSF font's glyphs and table, keeping of the table the code points of
// wanted (all when it is empty); on failure false, with the reason in error.
bool parse_font(font_bytes &bytes, const std::vector<uint32_t> &wanted, parsed_font &parsed, char *error,
		size_t error_size)
{
	bool psf1 = false, psf2 = false;
	if (bytes.reach(4)) {
		const uint8_t *magic = bytes.data();
		psf1 = magic[0] == PSF1_MAGIC0 && magic[1] == PSF1_MAGIC1;
		psf2 = le32(magic) == PSF2_MAGIC;
	} else if (bytes.failure()) {
		return font_fail(error, error_size, "%s", bytes.failure());
	}
	bool ok = psf1   ? parse_psf1(bytes, wanted, parsed, error, error_size)
		  : psf2 ? parse_psf2(bytes, wanted, parsed, error, error_size)
			 : font_fail(error, error_size, "it is not a PSF console font");
	if (ok)
		std::stable_sort(parsed.table.begin(), parsed.table.end(),
				 [](const auto &a, const auto &b) { return a.first < b.first; });
	return ok;
}

// The code points a font is read for: the 256 of a code page and the replacement character.
std::vector<uint32_t> wanted_for(const uint32_t *unicode)
{
	std::vector<uint32_t> wanted(unicode, unicode + 256);
	wanted.push_back(0xFFFD);
	std::sort(wanted.begin(), wanted.end());
	wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
	return wanted;
}

// The glyph the font draws for a code point; -1 when it has none.
int glyph_for(const parsed_font &parsed, uint32_t code_point)
{
	auto it = std::lower_bound(parsed.table.begin(), parsed.table.end(), std::make_pair(code_point, 0u),
				   [](const auto &a, const auto &b) { return a.first < b.first; });
	return it != parsed.table.end() && it->first == code_point ? (int)it->second : -1;
}

void copy_glyph(const parsed_font &parsed, int glyph, uint8_t *lines)
{
	if (glyph < 0)
		memset(lines, 0, FONT_HEIGHT);
	else
		memcpy(lines, parsed.glyph_data.data() + (size_t)glyph * FONT_HEIGHT, FONT_HEIGHT);
}

// Draws each code as the glyph its character in unicode has in the parsed font;
// false, with the reason, where the font cannot stand for the code page.
bool font_from_parsed(const parsed_font &parsed, vga_font &font, char *error, size_t error_size,
		      const uint32_t *unicode)
{
	int glyph_of[256];
	if (!parsed.has_table) {
		// A font without a table is in the PC's own order.
		if (parsed.glyph_count < 256)
			return font_fail(error, error_size, "it has only %u glyphs and no Unicode table",
					 parsed.glyph_count);
		for (int code = 0; code < 256; code++)
			glyph_of[code] = code;
	} else {
		int replacement = glyph_for(parsed, 0xFFFD);
		for (int code = 0; code < 256; code++) {
			glyph_of[code] = glyph_for(parsed, unicode[code]);
			if (glyph_of[code] < 0 && code >= 0x20 && code <= 0x7E)
				return font_fail(error, error_size, "it has no glyph for \"%c\"", code);
			if (glyph_of[code] < 0)
				glyph_of[code] = replacement;
		}
	}
	for (int code = 0; code < 256; code++)
		copy_glyph(parsed, code == 0 ? -1 : glyph_of[code], font.glyphs[code]);
	return true;
}

bool font_from_psf(const uint8_t *bytes, size_t size, vga_font &font, char *error, size_t error_size,
		   const uint32_t *unicode)
{
	memory_bytes source(bytes, size);
	parsed_font parsed;
	return parse_font(source, wanted_for(unicode), parsed, error, error_size) &&
	       font_from_parsed(parsed, font, error, error_size, unicode);
}
