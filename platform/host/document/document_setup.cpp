#include "document_setup.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "document_file.h"
#include "document_stream.h"
#include "keyboard_break.h"
#include "quote.h"
#include "text_document.h"
#include "plain_text.h"

#define FIRST_BLOCK_SIZE TEXT_INPUT_SIZE

namespace {

// Opens the document now when it is a stream; a regular file, a directory or a
// missing name is left for the reader to open. stream tells which it was.
step_result open_if_stream(const document_wish &wish, served_document &served, bool &stream)
{
	stream = false;
	if (!wish.name)
		return {};
	if (strcmp(wish.name, "-") == 0) {
		served.path = nullptr;
		served.input = take_document_from_stdin();
		if (served.input < 0)
			return step_result::failed(EXIT_NOT_OPENED,
						   std::string("cannot take the document from standard input: ") +
							   strerror(errno));
		stream = true;
		return {};
	}
	struct stat info;
	if (stat(wish.name, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
		return {};
	served.input = open_stream(wish.name);
	if (served.input < 0) {
		if (errno == EINTR)
			return step_result::failed(break_take(), "");
		return step_result::failed(EXIT_NOT_OPENED,
					   "cannot open " + quote_name(wish.name) + ": " + strerror(errno));
	}
	stream = true;
	return {};
}

// The document's first block: taken from a stream, or read from a regular file
// that the reader opens again later (a failure then is the reader's to meet).
// Gives the count, or -1 with errno set.
ssize_t first_block(const char *name, int stream_fd, std::vector<uint8_t> &block)
{
	if (stream_fd >= 0)
		return read_first_block(stream_fd, block.data(), block.size(), true);
	struct stat info;
	const char *why;
	int fd = document_file_open(name, info, why);
	if (fd < 0)
		return -1;
	ssize_t got = read_first_block(fd, block.data(), block.size(), false);
	int saved = errno;
	close(fd);
	errno = saved;
	return got;
}

// The character set text is read in: UTF-8 where the look found it plainly
// UTF-8, whatever the locale says; the locale's (null) where --text said text.
const char *text_charset(const document_wish &wish)
{
	return wish.reading == READ_AS_FOUND ? "UTF-8" : nullptr;
}

// Text or bytes, and the code page the text's characters ask for, from the first block.
step_result sniff(const document_wish &wish, const std::vector<uint8_t> &block, bool &text, document_setup &setup)
{
	if (wish.reading == READ_AS_FOUND)
		text = utf8_plain_text(block.data(), block.size(), block.size() < FIRST_BLOCK_SIZE);
	if (!text || wish.page)
		return {};
	std::vector<uint32_t> characters;
	if (!text_characters(text_charset(wish), block.data(), block.size(), block.size(), characters)) {
		const char *why =
			errno == EINVAL ? "the locale's character set cannot be read as text" : strerror(errno);
		return step_result::failed(EXIT_NOT_OPENED, "cannot open " +
								    quote_name(wish.name ? wish.name : "quorla.doc") +
								    ": " + why);
	}
	setup.page = &code_page_for_text(characters.data(), characters.size());
	return {};
}

}

step_result document_prepare(const document_wish &wish, document_setup &setup)
{
	served_document &served = setup.served;
	served.path = wish.name;
	bool stream;
	step_result opened = open_if_stream(wish, served, stream);
	if (!opened.ok())
		return opened;

	// Only a named file is looked at to tell text from bytes; quorla.doc found here is bytes, as on DOS.
	bool text = wish.reading == READ_TEXT;
	if ((wish.reading == READ_AS_FOUND && wish.name) || (text && !wish.page)) {
		std::vector<uint8_t> block(FIRST_BLOCK_SIZE);
		ssize_t got = first_block(wish.name ? wish.name : "quorla.doc", stream ? served.input : -1, block);
		if (got < 0 && errno == EINTR && break_pending())
			return step_result::failed(break_take(), "");
		if (got > 0) {
			block.resize((size_t)got);
			step_result sniffed = sniff(wish, block, text, setup);
			if (!sniffed.ok())
				return sniffed;
			if (stream)
				setup.head = std::move(block);
		}
	}
	setup.page = wish.page ? wish.page : setup.page ? setup.page : &code_pages[0];
	served.text = text;
	served.form.charset = text_charset(wish);
	served.form.page = setup.page;
	served.form.wrap = wish.wrap;
	served.head = setup.head.data();
	served.head_size = setup.head.size();
	return {};
}
