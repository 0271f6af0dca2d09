#include "font_files.h"

#include <errno.h>
#include <fcntl.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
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
#include "psf_font.h"
#include "quote.h"

// No console font comes near this; a file past it is not one.
#define FONT_FILE_MAX (16u << 20)

// A file is read in pieces of this size, and inflated in pieces of this size.
#define FONT_READ_CHUNK (16u << 10)

namespace {

// The bytes of a font file, made available only as far as the parser asks: the
// file is read, and inflated when it is gzip-compressed, up to the end of its
// table and no further.
class file_bytes : public font_bytes {
public:
	// Takes the open file fd, and closes it.
	explicit file_bytes(int fd) : fd(fd) {}

	~file_bytes() override
	{
		if (inflating)
			inflateEnd(&stream);
		if (fd >= 0)
			close(fd);
	}

	file_bytes(const file_bytes &) = delete;
	file_bytes &operator=(const file_bytes &) = delete;

	bool reach(size_t end) override
	{
		while (out.size() < end && !ended && !failed)
			read_more(end);
		return out.size() >= end;
	}

	const uint8_t *data() const override { return out.data(); }

	const char *failure() const override { return failed ? reason.c_str() : nullptr; }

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

	int fd = -1;
	std::vector<uint8_t> input, out;
	size_t used = 0;
	z_stream stream = {};
	bool started = false, inflating = false, ended = false, failed = false;
	std::string reason;
};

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
		font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), strerror(cause));
		return -1;
	}
	if (!S_ISREG(info.st_mode)) {
		close(fd);
		font_fail(error, error_size, "%s: %s", quote_name(path).c_str(),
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
	file_bytes bytes(fd);
	char reason[160];
	if (!parse_font(bytes, wanted, parsed, reason, sizeof reason))
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), reason);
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

bool font_load(const char *path, vga_font &font, char *error, size_t error_size, const uint32_t *unicode)
{
	parsed_font parsed;
	if (!read_font_file(path, wanted_for(unicode), parsed, error, error_size))
		return false;
	char reason[160];
	if (!font_from_parsed(parsed, font, reason, sizeof reason, unicode))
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
