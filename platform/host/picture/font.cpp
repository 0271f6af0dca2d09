#include "font.h"

#include <errno.h>
#include <fcntl.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// No console font comes near these; a font past them is not one. The largest
// table of the system's fonts gives 2,077 characters, no glyph more than 57.
#define FONT_FILE_MAX (16u << 20)
#define GLYPHS_MAX 65536u
#define TABLE_ENTRIES_MAX 65536u
#define GLYPH_ENTRIES_MAX 256u

// A file is read in pieces of this size, and inflated in pieces of this size.
#define FONT_READ_CHUNK (16u << 10)

namespace {

// A glyph's lines and the code points the font's table gives it.
struct parsed_font {
	std::vector<uint8_t> glyph_data;   // glyph_count glyphs of FONT_HEIGHT lines
	uint32_t glyph_count = 0;
	bool has_table = false;
	// (code point, glyph) for the code points kept, by code point; of the glyphs given the
	// same code point, the first in the file comes first.
	std::vector<std::pair<uint32_t, uint32_t>> table;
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

// The bytes of a font, from memory or from a file, made available only as far as
// the parser asks: a file is read, and inflated when it is gzip-compressed, up to
// the end of its table and no further.
class font_bytes {
public:
	font_bytes(const uint8_t *bytes, size_t size) : in_memory(true), memory(bytes), memory_size(size) {}

	// Takes the open file fd, and closes it.
	explicit font_bytes(int fd) : fd(fd) {}

	~font_bytes()
	{
		if (inflating)
			inflateEnd(&stream);
		if (fd >= 0)
			close(fd);
	}

	font_bytes(const font_bytes &) = delete;
	font_bytes &operator=(const font_bytes &) = delete;

	// True when the first end bytes are there. Else false: where the file could not
	// be read, with failure() saying why; else the font ends before.
	bool reach(size_t end)
	{
		if (in_memory)
			return end <= memory_size;
		while (out.size() < end && !ended && !failed)
			read_more(end);
		return out.size() >= end;
	}

	// Every byte reached so far.
	const uint8_t *data() const { return in_memory ? memory : out.data(); }

	// Why the file could not be read; null when it could.
	const char *failure() const { return failed ? reason.c_str() : nullptr; }

private:
	// Takes more of the file into out, towards end.
	void read_more(size_t end)
	{
		// A file past this is no font: the font ends there.
		if (end > FONT_FILE_MAX) {
			ended = true;
			return;
		}
		if (!input_left() && take_input() == 0) {
			// The end of the file ends a plain font; a compressed one is not complete before its stream.
			if (!failed && inflating)
				stop("its compressed data is cut short");
			ended = !failed;
			return;
		}
		if (!started) {
			started = true;
			// A file that does not start as gzip does is taken as it stands.
			if (input.size() >= 2 && input[0] == 0x1F && input[1] == 0x8B) {
				int code = inflateInit2(&stream, 16 + MAX_WBITS);
				if (code != Z_OK)
					return stop(code == Z_MEM_ERROR ? strerror(ENOMEM)
									: "it cannot be inflated here");
				inflating = true;
			}
		}
		if (!inflating) {
			out.insert(out.end(), input.begin() + (ptrdiff_t)used, input.end());
			used = input.size();
			return;
		}
		// Room for at least as much again as there is: a few calls inflate any font.
		size_t had = out.size();
		if (had >= FONT_FILE_MAX) {
			ended = true;
			return;
		}
		out.resize(had + std::min(std::max((size_t)FONT_READ_CHUNK, had), FONT_FILE_MAX - had));
		stream.next_in = input.data() + used;
		stream.avail_in = (uInt)(input.size() - used);
		stream.next_out = out.data() + had;
		stream.avail_out = (uInt)(out.size() - had);
		int result = inflate(&stream, Z_NO_FLUSH);
		used = input.size() - stream.avail_in;
		out.resize(out.size() - stream.avail_out);
		if (result == Z_STREAM_END) {
			// Another member may follow, as gzip itself writes them; anything else after is not read.
			if (!input_left())
				take_input();
			if (input_left() >= 2 && input[used] == 0x1F && input[used + 1] == 0x8B)
				inflateReset(&stream);
			else
				ended = true;
		} else if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
			stop(std::string("its compressed data is damaged (") +
			     (stream.msg ? stream.msg : "no message") + ")");
		} else if (result == Z_MEM_ERROR) {
			stop(strerror(ENOMEM));
		}
	}

	size_t input_left() const { return input.size() - used; }

	// Reads the next piece of the file into input; the count read, 0 at its end or on failure.
	size_t take_input()
	{
		input.resize(FONT_READ_CHUNK);
		used = 0;
		ssize_t got;
		do
			got = read(fd, input.data(), input.size());
		while (got < 0 && errno == EINTR);
		if (got < 0)
			stop(strerror(errno));
		input.resize(got > 0 ? (size_t)got : 0);
		return input.size();
	}

	void stop(const std::string &why)
	{
		failed = true;
		reason = why;
	}

	bool in_memory = false;
	const uint8_t *memory = nullptr;
	size_t memory_size = 0;
	int fd = -1;
	std::vector<uint8_t> input, out;
	size_t used = 0;
	z_stream stream = {};
	bool started = false, inflating = false, ended = false, failed = false;
	std::string reason;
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
	return fail(error, error_size, "%s", bytes.failure() ? bytes.failure() : cut_short);
}

// Counts one more entry of the table, within the bounds of a glyph and of the whole.
bool count_entry(uint32_t &in_glyph, uint32_t &in_all, char *error, size_t error_size)
{
	if (++in_glyph > GLYPH_ENTRIES_MAX)
		return fail(error, error_size, "its Unicode table gives a glyph more than %u characters",
			    GLYPH_ENTRIES_MAX);
	if (++in_all > TABLE_ENTRIES_MAX)
		return fail(error, error_size, "its Unicode table has more than %u entries", TABLE_ENTRIES_MAX);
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
		return fail(error, error_size, "its glyphs are 8x%u, not 8x16", charsize);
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
		return fail(error, error_size, "its glyphs are %ux%u, not 8x16", width, height);
	if (charsize != FONT_HEIGHT)
		return fail(error, error_size, "its glyph size %u does not fit 8x16", charsize);
	if (header_size < PSF2_HEADER_SIZE || !bytes.reach(header_size)) {
		if (bytes.failure())
			return fail(error, error_size, "%s", bytes.failure());
		return fail(error, error_size, "its header size %u is wrong", header_size);
	}
	if (length == 0 || length > GLYPHS_MAX)
		return fail(error, error_size, "it claims %u glyphs", length);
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
				return fail(error, error_size, "%s", bytes.failure());
			uint32_t code;
			size_t taken;
			if (utf8_decode(bytes.data() + at, end - at, code, taken) != UTF8_CHARACTER)
				return fail(error, error_size, "its Unicode table is not UTF-8");
			at += taken;
			if (!in_sequence && kept(wanted, code))
				font.table.emplace_back(code, glyph);
		}
	}
	return true;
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
		return fail(error, error_size, "%s", bytes.failure());
	}
	bool ok = psf1   ? parse_psf1(bytes, wanted, parsed, error, error_size)
		  : psf2 ? parse_psf2(bytes, wanted, parsed, error, error_size)
			 : fail(error, error_size, "it is not a PSF console font");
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
			return fail(error, error_size, "it has only %u glyphs and no Unicode table",
				    parsed.glyph_count);
		for (int code = 0; code < 256; code++)
			glyph_of[code] = code;
	} else {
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

// Opens a font file for reading; -1 on failure, with the reason in error.
int open_font_file(const char *path, char *error, size_t error_size)
{
	// Opened without waiting: a FIFO or a device is no font, and must not hold the start up.
	int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	struct stat info;
	if (fd < 0 || fstat(fd, &info) != 0) {
		int cause = errno;
		if (fd >= 0)
			close(fd);
		fail(error, error_size, "%s: %s", quote_name(path).c_str(), strerror(cause));
		return -1;
	}
	if (!S_ISREG(info.st_mode)) {
		close(fd);
		fail(error, error_size, "%s: %s", quote_name(path).c_str(),
		     S_ISDIR(info.st_mode) ? strerror(EISDIR) : "not a regular file");
		return -1;
	}
	return fd;
}

// Reads a font file, gzip-compressed or plain, as far as its table; on failure
// false, with the reason, led by the file's name, in error.
bool read_font_file(const char *path, const std::vector<uint32_t> &wanted, parsed_font &parsed, char *error,
		    size_t error_size)
{
	int fd = open_font_file(path, error, error_size);
	if (fd < 0)
		return false;
	font_bytes bytes(fd);
	char reason[160];
	if (!parse_font(bytes, wanted, parsed, reason, sizeof reason))
		return fail(error, error_size, "%s: %s", quote_name(path).c_str(), reason);
	return true;
}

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

bool font_from_psf(const uint8_t *bytes, size_t size, vga_font &font, char *error, size_t error_size,
		   const uint32_t *unicode)
{
	font_bytes source(bytes, size);
	parsed_font parsed;
	return parse_font(source, wanted_for(unicode), parsed, error, error_size) &&
	       font_from_parsed(parsed, font, error, error_size, unicode);
}

bool font_load(const char *path, vga_font &font, char *error, size_t error_size, const uint32_t *unicode)
{
	parsed_font parsed;
	if (!read_font_file(path, wanted_for(unicode), parsed, error, error_size))
		return false;
	char reason[160];
	if (!font_from_parsed(parsed, font, reason, sizeof reason, unicode))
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
