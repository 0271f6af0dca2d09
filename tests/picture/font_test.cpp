// The font loader on PSF 1 and PSF 2 files made here, plain and compressed,
// whole and broken, and on the system's own console fonts, which draw every
// code page.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "cp437.h"
#include "font_files.h"
#include "scratch_dir.h"

namespace {

typedef std::vector<uint8_t> bytes;
typedef std::vector<std::vector<uint32_t>> unicode_table;   // code points of each glyph; 0xFFFE starts a sequence

// Glyph g of a fixture: line 0 its low byte, line 1 its high byte, line 15 0x81.
void put_glyphs(bytes &out, uint32_t count)
{
	for (uint32_t g = 0; g < count; g++) {
		uint8_t glyph[16] = {(uint8_t)g, (uint8_t)(g >> 8)};
		glyph[15] = 0x81;
		out.insert(out.end(), glyph, glyph + 16);
	}
}

void put_le32(bytes &out, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		out.push_back((uint8_t)(value >> (8 * i)));
}

void put_utf8(bytes &out, uint32_t c)
{
	if (c < 0x80) {
		out.push_back((uint8_t)c);
	} else if (c < 0x800) {
		out.push_back((uint8_t)(0xC0 | c >> 6));
		out.push_back((uint8_t)(0x80 | (c & 0x3F)));
	} else {
		out.push_back((uint8_t)(0xE0 | c >> 12));
		out.push_back((uint8_t)(0x80 | (c >> 6 & 0x3F)));
		out.push_back((uint8_t)(0x80 | (c & 0x3F)));
	}
}

bytes psf1(uint32_t count, const unicode_table &table, uint8_t charsize = 16)
{
	bytes out = {0x36, 0x04, (uint8_t)((count == 512 ? 1 : 0) | (table.empty() ? 0 : 2)), charsize};
	put_glyphs(out, count);
	out.resize(4 + count * charsize);
	for (const auto &codes : table) {
		for (uint32_t c : codes) {
			out.push_back((uint8_t)c);
			out.push_back((uint8_t)(c >> 8));
		}
		out.push_back(0xFF);
		out.push_back(0xFF);
	}
	return out;
}

bytes psf2(uint32_t count, const unicode_table &table, uint32_t width = 8, uint32_t height = 16,
	   uint32_t header_size = 32)
{
	bytes out;
	put_le32(out, 0x864AB572);
	put_le32(out, 0);
	put_le32(out, header_size);
	put_le32(out, table.empty() ? 0 : 1);
	put_le32(out, count);
	put_le32(out, height * ((width + 7) / 8));
	put_le32(out, height);
	put_le32(out, width);
	out.resize(header_size);
	put_glyphs(out, count);
	for (const auto &codes : table) {
		for (uint32_t c : codes) {
			if (c == 0xFFFE)
				out.push_back(0xFE);
			else
				put_utf8(out, c);
		}
		out.push_back(0xFF);
	}
	return out;
}

// Glyph g of the fixture holds code point cp437_unicode[255 - g]: the PC's order reversed.
unicode_table reversed_table()
{
	unicode_table table(256);
	for (int g = 0; g < 256; g++)
		table[g] = {cp437_unicode[255 - g]};
	// A sequence (A with a combining accent) names no single character: "A" must not come from here.
	table[0] = {cp437_unicode[255], 0xFFFE, 'A', 0x0301};
	return table;
}

// The glyph of the fixture that code drew, from lines 0 and 1; -1 for an empty glyph.
int glyph_of(const vga_font &font, int code)
{
	if (font.glyphs[code][15] == 0)
		return -1;
	return font.glyphs[code][0] | font.glyphs[code][1] << 8;
}

bool load(const bytes &file, vga_font &font, std::string *error = nullptr)
{
	char message[256] = "";
	bool ok = font_from_psf(file.data(), file.size(), font, message, sizeof message);
	if (error)
		*error = message;
	return ok;
}

TEST(Font, Psf1MapsTheCodePageThroughItsUnicodeTable)
{
	vga_font font;
	ASSERT_TRUE(load(psf1(256, reversed_table()), font));
	EXPECT_EQ(glyph_of(font, 0), -1) << "code 0 draws empty";
	for (int code = 1; code < 256; code++)
		EXPECT_EQ(glyph_of(font, code), 255 - code) << "code " << code;

	// Without a table a font is in the PC's order already.
	ASSERT_TRUE(load(psf1(512, {}), font));
	EXPECT_EQ(glyph_of(font, 0x41), 0x41);
	EXPECT_EQ(glyph_of(font, 0xFF), 0xFF);
}

TEST(Font, Psf2WithUtf8TableAndAReplacementGlyph)
{
	// Glyphs 256 to 511 hold the code page; glyph 5 is the replacement character, and the house of 0x7F is missing.
	unicode_table table(512);
	for (int code = 0; code < 256; code++)
		table[256 + code] = {cp437_unicode[code]};
	table[256 + 0x7F] = {};
	table[5] = {0xFFFD};
	vga_font font;
	ASSERT_TRUE(load(psf2(512, table, 8, 16, 40), font));
	// Codes 0 and 0x20 share U+0020; the first glyph that has it draws the space.
	for (int code = 1; code < 256; code++)
		EXPECT_EQ(glyph_of(font, code), code == 0x7F ? 5 : code == 0x20 ? 256 : 256 + code) << "code " << code;
	EXPECT_EQ(glyph_of(font, 0), -1);
}

// A font is mapped in the code page asked for; a character it lacks draws its replacement glyph.
TEST(Font, MappedInAnotherCodePageWithAGlyphMissing)
{
	const uint32_t *cp866 = code_page_find(866)->unicode;
	unicode_table table(300);
	for (int code = 0; code < 256; code++)
		table[code] = {cp866[code]};
	table[0x84] = {};   // 866's D, U+0414, is not in the font
	table[299] = {0xFFFD};
	bytes file = psf2(300, table);
	vga_font font;
	char error[256];
	ASSERT_TRUE(font_from_psf(file.data(), file.size(), font, error, sizeof error, cp866)) << error;
	EXPECT_EQ(glyph_of(font, 0x80), 0x80);
	EXPECT_EQ(glyph_of(font, 0x84), 299);
	// In 437's order the same font draws what its table gives 437's characters.
	ASSERT_TRUE(load(file, font));
	EXPECT_EQ(glyph_of(font, 0x41), 0x41);
	EXPECT_EQ(glyph_of(font, 0xC4), 0xC4) << "a box line is the same in both";
}

TEST(Font, BrokenFontsAreRefusedWithTheReason)
{
	bytes cut_table = psf1(256, reversed_table());
	cut_table.resize(cut_table.size() - 3);
	bytes bad_utf8 = psf2(256, reversed_table());
	bad_utf8[32 + 256 * 16] = 0xC3;   // a lead byte followed by another lead byte
	bad_utf8[32 + 256 * 16 + 1] = 0xC3;
	unicode_table no_a = reversed_table();
	no_a[0] = {cp437_unicode[255]};
	no_a[255 - 'A'] = {0x2603};
	bytes huge = psf2(256, {});
	huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
	bytes big_header = psf2(256, {});
	big_header[8] = 0xFF;
	big_header[9] = 0xFF;
	bytes cut_glyphs = psf2(256, {});
	cut_glyphs.resize(1000);
	// A table costs memory and time by its entries, never by the glyphs: both are bounded.
	unicode_table crowded_glyph = {std::vector<uint32_t>(257, 'A')};
	unicode_table crowded_font(512, std::vector<uint32_t>(129, 'A'));

	struct broken_case {
		const char *name;
		bytes file;
		const char *reason;   // a part of the message
	};
	const broken_case cases[] = {
		{"empty", {}, "not a PSF"},
		{"text", bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "not a PSF"},
		{"psf1 8x14", psf1(256, {}, 14), "8x14"},
		{"psf1 glyphs cut short", bytes{0x36, 0x04, 0x00, 0x10, 1, 2, 3}, "inside its glyphs"},
		{"psf1 table cut short", cut_table, "cut short"},
		{"psf2 header cut short", bytes{0x72, 0xB5, 0x4A, 0x86, 0, 0}, "header"},
		{"psf2 9 dots wide", psf2(256, {}, 9, 16), "9x16"},
		{"psf2 8x8", psf2(256, {}, 8, 8), "8x8"},
		{"psf2 four billion glyphs", huge, "glyphs"},
		{"psf2 header larger than the file", big_header, "header size"},
		{"psf2 glyphs cut short", cut_glyphs, "inside its glyphs"},
		{"psf2 table not utf-8", bad_utf8, "UTF-8"},
		{"psf2 too few glyphs without table", psf2(128, {}), "128 glyphs"},
		{"no glyph for A", psf1(256, no_a), "\"A\""},
		{"a glyph of 257 characters", psf2(1, crowded_glyph), "gives a glyph more than 256 characters"},
		{"66,048 entries in all", psf1(512, crowded_font), "has more than 65536 entries"},
	};
	for (const broken_case &c : cases) {
		SCOPED_TRACE(c.name);
		vga_font font;
		std::string error;
		EXPECT_FALSE(load(c.file, font, &error));
		EXPECT_NE(error.find(c.reason), std::string::npos) << error;
	}
}

TEST(Font, FilesPlainAndCompressedAndFilesThatCannotBeRead)
{
	scratch_dir dir;
	bytes file = psf1(256, reversed_table());
	dir.write("plain.psf", std::string(file.begin(), file.end()));
	gzFile gz = gzopen("packed.psf.gz", "wb");
	ASSERT_NE(gz, nullptr);
	ASSERT_EQ(gzwrite(gz, file.data(), (unsigned)file.size()), (int)file.size());
	gzclose(gz);
	FILE *packed = fopen("packed.psf.gz", "rb");
	std::string compressed(8192, '\0');
	compressed.resize(fread(&compressed[0], 1, compressed.size(), packed));
	fclose(packed);
	dir.write("cut font.psf.gz", compressed.substr(0, compressed.size() / 2));
	// A gzip header, then a block of the type deflate has none of.
	dir.write("garbage.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07garbage", 18));
	mkdir("folder", 0755);
	// 15 KB that inflate to one glyph and 15 million table entries: refused once past the
	// bound, long before the end, as the same table would be uncompressed.
	gz = gzopen("crowded.psf.gz", "wb9");
	ASSERT_NE(gz, nullptr);
	bytes crowded = psf2(1, {});
	crowded[12] = 1;
	crowded.resize(crowded.size() + (15u << 20), 'A');
	crowded.push_back(0xFF);
	ASSERT_EQ(gzwrite(gz, crowded.data(), (unsigned)crowded.size()), (int)crowded.size());
	gzclose(gz);

	for (const char *name : {"plain.psf", "packed.psf.gz"}) {
		SCOPED_TRACE(name);
		vga_font font;
		char error[256] = "";
		ASSERT_TRUE(font_load(name, font, error, sizeof error)) << error;
		EXPECT_EQ(glyph_of(font, 'A'), 255 - 'A');
	}
	struct unreadable_case {
		const char *name;
		const char *reason;
	};
	const unreadable_case cases[] = {
		{"missing.psf", "No such file"},
		{"folder", "folder: "},
		{"cut font.psf.gz", "'cut font.psf.gz': its compressed data is cut short"},
		{"garbage.gz", "garbage.gz: its compressed data is damaged"},
		{"crowded.psf.gz", "crowded.psf.gz: its Unicode table gives a glyph more than 256 characters"},
	};
	for (const unreadable_case &c : cases) {
		SCOPED_TRACE(c.name);
		vga_font font;
		char error[256] = "";
		EXPECT_FALSE(font_load(c.name, font, error, sizeof error));
		EXPECT_NE(strstr(error, c.reason), nullptr) << error;
		EXPECT_EQ(strstr(error, "<fd:"), nullptr) << "zlib's own name for the file: " << error;
	}
}

TEST(Font, SystemConsoleFontDrawsTheCodePage)
{
	const char *path = "/usr/share/consolefonts/default8x16.psf.gz";
	if (access(path, R_OK) != 0)
		GTEST_SKIP() << path << " is not installed";
	vga_font font;
	char error[256] = "";
	ASSERT_TRUE(font_load(path, font, error, sizeof error)) << error;
	auto dots = [&](int code) {
		int count = 0;
		for (uint8_t line : font.glyphs[code])
			count += __builtin_popcount(line);
		return count;
	};
	EXPECT_EQ(dots(0), 0);
	EXPECT_EQ(dots(' '), 0);
	EXPECT_GT(dots('A'), 10);
	EXPECT_EQ(dots(0xDB), 8 * 16) << "the full block";
	// The single horizontal line of the box drawings runs through the whole cell.
	int full_lines = 0;
	for (uint8_t line : font.glyphs[0xC4])
		full_lines += line == 0xFF;
	EXPECT_GE(full_lines, 1);
	EXPECT_TRUE(font_load_system(font));
}

// Every code page's font comes whole from the console fonts installed; ASCII keeps the VGA's own look.
TEST(Font, TheSystemsFontsDrawEveryCodePage)
{
	vga_font vga;
	if (!font_load_system(vga) || font_build_system(code_page_find(866)->unicode, vga) < 0)
		GTEST_SKIP() << "no console fonts installed";
	ASSERT_TRUE(font_load_system(vga));
	for (size_t p = 0; p < code_page_count; p++) {
		SCOPED_TRACE(code_pages[p].iconv_name);
		vga_font built;
		EXPECT_EQ(font_build_system(code_pages[p].unicode, built), 0);
		EXPECT_EQ(memcmp(built.glyphs, vga.glyphs, 0x80 * FONT_HEIGHT), 0);
		// Every character past ASCII but the blanks draws something.
		uint8_t empty[FONT_HEIGHT] = {};
		for (int code = 0x80; code < 0x100; code++) {
			uint32_t character = code_pages[p].unicode[code];
			if (character != 0x20 && character != 0xA0) {
				EXPECT_NE(memcmp(built.glyphs[code], empty, FONT_HEIGHT), 0) << "code " << code;
			}
		}
	}
	// 866's Д is not 437's code for the same place.
	vga_font cyrillic;
	font_build_system(code_page_find(866)->unicode, cyrillic);
	EXPECT_NE(memcmp(cyrillic.glyphs[0x84], vga.glyphs[0x84], FONT_HEIGHT), 0);
}

// A font built in: glyphs keyed by character give each code page's font, code 0
// and characters without a glyph blank; the table of every code page, made from
// the system's fonts, gives back each page's font as the system draws it.
TEST(Font, GlyphsByCharacterGiveEachCodePagesFont)
{
	const font_glyph fixture[] = {{0x41, {0x18}}, {0x410, {0x3C}}, {0x2591, {0x55}}};
	uint32_t unicode[256] = {};
	unicode[0] = 0x41;
	unicode[1] = 0x2591;
	unicode[0x41] = 0x41;
	unicode[0x80] = 0x410;
	unicode[0x81] = 0x411;
	vga_font font;
	EXPECT_EQ(font_from_glyphs(fixture, 3, unicode, font), 255 - 3);
	EXPECT_EQ(font.glyphs[0][0], 0) << "code 0 is blank";
	EXPECT_EQ(font.glyphs[1][0], 0x55);
	EXPECT_EQ(font.glyphs[0x41][0], 0x18);
	EXPECT_EQ(font.glyphs[0x80][0], 0x3C);
	EXPECT_EQ(font.glyphs[0x81][0], 0) << "no glyph for its character";

	std::vector<font_glyph> glyphs;
	char error[200] = "";
	vga_font vga;
	if (!font_load_system(vga) || font_build_system(code_page_find(866)->unicode, vga) != 0)
		GTEST_SKIP() << "no console fonts installed";
	ASSERT_TRUE(font_glyphs_of_code_pages(glyphs, error, sizeof error)) << error;
	for (size_t p = 0; p < code_page_count; p++) {
		SCOPED_TRACE(code_pages[p].number);
		vga_font system, built;
		ASSERT_TRUE(font_for_code_page(code_pages[p], system));
		font_from_glyphs(glyphs.data(), glyphs.size(), code_pages[p].unicode, built);
		EXPECT_EQ(memcmp(system.glyphs, built.glyphs, sizeof built.glyphs), 0);
	}
}

}
