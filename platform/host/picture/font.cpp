#include "font.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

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

#define GLYPHS_MAX 65536u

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

bool parse_psf1(const uint8_t *bytes, size_t size, parsed_font &font, char *error, size_t error_size)
{
	uint8_t mode = bytes[2], charsize = bytes[3];
	if (charsize != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyphs are 8x%u, not 8x16", charsize);
	font.glyph_count = mode & PSF1_MODE512 ? 512 : 256;
	size_t table_start = 4 + (size_t)font.glyph_count * charsize;
	if (size < table_start)
		return font_fail(error, error_size, "it ends inside its glyphs");
	font.glyph_data = bytes + 4;
	font.has_table = (mode & (PSF1_MODEHASTAB | PSF1_MODEHASSEQ)) != 0;
	if (!font.has_table)
		return true;
	const uint8_t *p = bytes + table_start, *end = bytes + size;
	for (uint32_t glyph = 0; glyph < font.glyph_count; glyph++) {
		bool in_sequence = false;
		for (;;) {
			if (end - p < 2)
				return font_fail(error, error_size, "its Unicode table is cut short");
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
		return font_fail(error, error_size, "its header is cut short");
	uint32_t header_size = le32(bytes + 8), flags = le32(bytes + 12), length = le32(bytes + 16);
	uint32_t charsize = le32(bytes + 20), height = le32(bytes + 24), width = le32(bytes + 28);
	if (width != 8 || height != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyphs are %ux%u, not 8x16", width, height);
	if (charsize != FONT_HEIGHT)
		return font_fail(error, error_size, "its glyph size %u does not fit 8x16", charsize);
	if (header_size < PSF2_HEADER_SIZE || header_size > size)
		return font_fail(error, error_size, "its header size %u is wrong", header_size);
	if (length == 0 || length > GLYPHS_MAX)
		return font_fail(error, error_size, "it claims %u glyphs", length);
	size_t table_start = header_size + (size_t)length * charsize;
	if (size < table_start)
		return font_fail(error, error_size, "it ends inside its glyphs");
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
				return font_fail(error, error_size, "its Unicode table is cut short");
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
				return font_fail(error, error_size, "its Unicode table is not UTF-8");
			p += taken;
			if (!in_sequence)
				font.table.emplace_back(code, glyph);
		}
	}
	return true;
}

}

bool parse_font(const uint8_t *bytes, size_t size, parsed_font &parsed, char *error, size_t error_size)
{
	if (size >= 4 && bytes[0] == PSF1_MAGIC0 && bytes[1] == PSF1_MAGIC1)
		return parse_psf1(bytes, size, parsed, error, error_size);
	if (size >= 4 && le32(bytes) == PSF2_MAGIC)
		return parse_psf2(bytes, size, parsed, error, error_size);
	return font_fail(error, error_size, "it is not a PSF console font");
}

void sort_table(parsed_font &parsed)
{
	std::stable_sort(parsed.table.begin(), parsed.table.end(),
			 [](const auto &a, const auto &b) { return a.first < b.first; });
}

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
			return font_fail(error, error_size, "it has only %u glyphs and no Unicode table",
					 parsed.glyph_count);
		for (int code = 0; code < 256; code++)
			glyph_of[code] = code;
	} else {
		sort_table(parsed);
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
