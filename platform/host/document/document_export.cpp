#include "document_setup.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "document_file.h"
#include "keyboard_break.h"
#include "quote.h"
#include "replace_file.h"
#include "text_document.h"

// The bytes moved at a time; a break is looked for after each such block.
#define EXPORT_BLOCK_SIZE (1 << 16)

namespace {

// The document's bytes as the reader would get them: the head taken before the
// run, then reads of the file or stream, converted when it is text.
class export_source {
public:
	explicit export_source(document_setup &setup) : setup(setup) {}
	~export_source()
	{
		if (text)
			text_document_close(*text);
		if (fd >= 0)
			close(fd);
	}

	step_result open(const char *name);
	// Up to size bytes into buffer; the count, 0 at the end, -1 with errno set on a failure or a break.
	ssize_t read(uint8_t *buffer, size_t size)
	{
		return text ? text_document_read(*text, buffer, size) : read_raw(this, buffer, size);
	}
	bool broken = false;   // a break came while it was read
	// Characters of the text read so far that had no glyph.
	size_t missing() const { return text ? text_document_missing(*text) : 0; }

private:
	static ssize_t read_raw(void *context, uint8_t *buffer, size_t size);

	document_setup &setup;
	int fd = -1;
	size_t head_given = 0;
	// The converter's buffers are large: they are kept off the stack.
	std::unique_ptr<text_document> text;
};

step_result export_source::open(const char *name)
{
	served_document &served = setup.served;
	fd = served.input;
	served.input = -1;   // the source closes it
	if (fd < 0) {
		const char *why;
		struct stat info;
		fd = document_file_open(name, info, why);
		if (fd < 0)
			return step_result::failed(EXIT_NOT_OPENED, "cannot open " + quote_name(name) + ": " + why);
	}
	if (!served.text)
		return {};
	text.reset(new text_document);
	if (!text_document_open(*text, served.form, read_raw, this)) {
		text.reset();
		const char *why =
			errno == EINVAL ? "the locale's character set cannot be read as text" : strerror(errno);
		return step_result::failed(EXIT_NOT_OPENED, "cannot open " + quote_name(name) + ": " + why);
	}
	return {};
}

ssize_t export_source::read_raw(void *context, uint8_t *buffer, size_t size)
{
	export_source &source = *(export_source *)context;
	const std::vector<uint8_t> &head = source.setup.head;
	if (source.head_given < head.size()) {
		size_t count = std::min(size, head.size() - source.head_given);
		memcpy(buffer, head.data() + source.head_given, count);
		source.head_given += count;
		return (ssize_t)count;
	}
	for (;;) {
		// A regular file or /dev/zero never gives EINTR: the break is looked for before each read.
		if (break_pending()) {
			source.broken = true;
			errno = EINTR;
			return -1;
		}
		ssize_t got = ::read(source.fd, buffer, size);
		if (got >= 0 || errno != EINTR)
			return got;
	}
}

// Writes all of bytes; false with errno set (EINTR for a break).
bool write_all(int fd, const uint8_t *bytes, size_t size)
{
	while (size > 0) {
		ssize_t put = write(fd, bytes, size);
		if (put < 0 && errno == EINTR && !break_pending())
			continue;
		if (put <= 0)
			return false;
		bytes += put;
		size -= (size_t)put;
	}
	return true;
}

// Copies the whole source to fd, a block at a time, and stops at a break after any block.
step_result copy_all(export_source &source, int fd, const char *name, const char *out)
{
	std::vector<uint8_t> buffer(EXPORT_BLOCK_SIZE);
	for (;;) {
		ssize_t got = source.read(buffer.data(), buffer.size());
		if (got == 0)
			return {};
		if (got < 0) {
			if (source.broken)
				return step_result::failed(break_take(), "");
			return step_result::failed(EXIT_NOT_OPENED,
						   "cannot read " + quote_name(name) + ": " + strerror(errno));
		}
		if (!write_all(fd, buffer.data(), (size_t)got)) {
			if (errno == EINTR)
				return step_result::failed(break_take(), "");
			return step_result::failed(EXIT_SETTINGS,
						   "cannot write " + quote_name(out) + ": " + strerror(errno));
		}
		if (break_pending())
			return step_result::failed(break_take(), "");
	}
}

// What the user is told of an export done: the code page it is in and, but for
// 437 (the one DOS holds unless told otherwise), how DOS is made to hold that one.
std::string written_in(const char *out, const code_page &page)
{
	std::string told = "wrote " + quote_name(out) + " in code page " + std::to_string(page.number);
	if (page.number != 437)
		told += "; on DOS select it before running QUORLA (for example MODE CON CP SELECT=" +
			std::to_string(page.number) + ")";
	return told;
}

// Whether fd writes where standard error does: a word there would be part of the document.
bool writes_to_stderr(int fd)
{
	struct stat out, err;
	return fstat(fd, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
	       out.st_ino == err.st_ino;
}

// Failures of the output as export words them.
step_result cannot_write(step_result result)
{
	if (!result.message.empty())
		result.message = "cannot write " + result.message;
	return result;
}

}

step_result document_export(document_setup &setup, const char *out)
{
	served_document &served = setup.served;
	const char *name = served.path ? served.path : served.input >= 0 ? "standard input" : "quorla.doc";
	export_source source(setup);
	step_result opened = source.open(name);
	if (!opened.ok())
		return opened;
	replace_file file;
	step_result made = file.open(out);
	if (!made.ok())
		return cannot_write(made);
	step_result copied = copy_all(source, file.descriptor(), name, out);
	if (!copied.ok())
		return copied;   // the file removes what it made
	bool quiet = writes_to_stderr(file.descriptor());
	// What had no glyph is told with the rest, and as the rest is not when standard error is the document.
	setup.missing_glyphs = quiet ? 0 : source.missing();
	step_result kept = file.commit();
	if (!kept.ok())
		return cannot_write(kept);
	std::string told = file.notice();
	if (!quiet)
		told += (told.empty() ? "" : "\n") + written_in(out, *setup.page);
	return step_result{EXIT_DONE, told};
}
