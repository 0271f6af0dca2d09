#include "font_file.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document_file.h"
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

}

bool read_font_file(const char *path, const std::vector<uint32_t> &wanted, parsed_font &parsed, char *error,
		    size_t error_size)
{
	// Opened as a document's file is, without waiting: a FIFO or a device is no
	// font, and must not hold the start up; the bytes as stored.
	struct stat info;
	const char *why;
	int fd = document_file_open(path, info, why);
	if (fd < 0)
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), why);
	file_bytes bytes(fd);
	char reason[160];
	if (!parse_font(bytes, wanted, parsed, reason, sizeof reason))
		return font_fail(error, error_size, "%s: %s", quote_name(path).c_str(), reason);
	return true;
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
