#include "exit_status.h"
#include "document_setup.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "keyboard_break.h"
#include "quote.h"
#include "text_document.h"
#include "plain_text.h"

#define FIRST_BLOCK_SIZE TEXT_INPUT_SIZE
// How long a stream that has begun may keep the rest of its first block waiting.
#define FIRST_BLOCK_WAIT_MS 200

namespace {

// For FILE "-": moves the document, standard input, to a descriptor of its own and
// makes the controlling terminal standard input in its place, so that the keys come
// from there or from the window, as they do when no input is redirected. Without a
// terminal, standard input becomes /dev/null: the window's keys, or none at all.
// Gives the document's descriptor, or -1 when no descriptor is left for it.
int take_document_from_stdin()
{
	int document = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
	if (document < 0)
		return -1;
	int keys = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
	if (keys < 0)
		keys = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (keys >= 0) {
		dup2(keys, STDIN_FILENO);
		close(keys);
	}
	return document;
}

// Reads the first block of a descriptor: up to its size, until the end, or, once
// a stream has given something, until it has nothing more for a moment. Gives the
// count, or -1 with errno set (EINTR for a break).
ssize_t read_first_block(int fd, uint8_t *buffer, size_t size, bool stream)
{
	size_t count = 0;
	while (count < size) {
		if (stream && count > 0) {
			struct pollfd ready = {fd, POLLIN, 0};
			int got = poll(&ready, 1, FIRST_BLOCK_WAIT_MS);
			if (got == 0)
				break;
			if (got < 0 && errno == EINTR && break_pending())
				return -1;
		}
		ssize_t got = read(fd, buffer + count, size - count);
		if (got == 0)
			break;
		if (got < 0) {
			if (errno == EINTR && !break_pending())
				continue;
			if (count > 0 && errno != EINTR)
				break;   // the failure shows when the reader reads on
			return -1;
		}
		count += (size_t)got;
	}
	return (ssize_t)count;
}

// Opens a named stream to read it as standard input is read; -1 with errno set.
int open_stream(const char *name)
{
	for (;;) {
		if (break_pending()) {
			errno = EINTR;
			return -1;
		}
		// A FIFO waits here for its writer, as any reader of one does; a break ends the wait.
		int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
		if (fd >= 0 || errno != EINTR || break_pending())
			return fd;
	}
}

void fail(document_setup &setup, int status, const std::string &error)
{
	setup.status = status;
	setup.error = error;
}

}

void document_prepare(const document_wish &wish, document_setup &setup)
{
	served_document &served = setup.served;
	served.path = wish.name;
	bool stream = false;
	if (wish.name && strcmp(wish.name, "-") == 0) {
		served.path = nullptr;
		served.input = take_document_from_stdin();
		if (served.input < 0)
			return fail(setup, EXIT_NOT_OPENED,
				    std::string("cannot take the document from standard input: ") + strerror(errno));
		stream = true;
	} else if (wish.name) {
		struct stat info;
		if (stat(wish.name, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
			served.input = open_stream(wish.name);
			if (served.input < 0) {
				if (errno == EINTR)
					return fail(setup, break_take(), "");
				return fail(setup, EXIT_NOT_OPENED,
					    "cannot open " + quote_name(wish.name) + ": " + strerror(errno));
			}
			stream = true;
		}
	}

	// Only a named file is looked at to tell text from bytes; quorla.doc found here is bytes, as on DOS.
	bool text = wish.reading == READ_TEXT;
	bool sniff = wish.reading == READ_AS_FOUND && wish.name;
	if (sniff || (text && !wish.page)) {
		std::vector<uint8_t> block(FIRST_BLOCK_SIZE);
		ssize_t got = -1;
		if (stream) {
			got = read_first_block(served.input, block.data(), block.size(), true);
		} else {
			// The file is opened again when the reader opens it; a failure then is the reader's to meet.
			int fd = open(wish.name ? wish.name : "quorla.doc",
				      O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
			struct stat info;
			if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
				got = read_first_block(fd, block.data(), block.size(), false);
			if (fd >= 0)
				close(fd);
		}
		if (got < 0 && errno == EINTR && break_pending())
			return fail(setup, break_take(), "");
		if (got > 0) {
			block.resize((size_t)got);
			if (sniff)
				text = utf8_plain_text(block.data(), block.size(), block.size() < FIRST_BLOCK_SIZE);
			if (text && !wish.page) {
				std::vector<uint32_t> characters;
				if (!text_characters(nullptr, block.data(), block.size(), block.size(), characters)) {
					const char *why = errno == EINVAL
								  ? "the locale's character set cannot be read as text"
								  : strerror(errno);
					return fail(setup, EXIT_NOT_OPENED,
						    "cannot open " + quote_name(wish.name ? wish.name : "quorla.doc") +
							    ": " + why);
				}
				setup.page = &code_page_for_text(characters.data(), characters.size());
			}
			if (stream)
				setup.head = std::move(block);
		}
	}
	if (wish.page)
		setup.page = wish.page;
	if (!setup.page)
		setup.page = &code_pages[0];
	served.text = text;
	served.form.page = setup.page;
	served.form.wrap = wish.wrap;
	served.head = setup.head.data();
	served.head_size = setup.head.size();
}

namespace {

struct export_source {
	int fd;
	const std::vector<uint8_t> *head;
	size_t head_given;
	bool broken;   // a break came while it was read
};

// The document's bytes for the export: the head taken before, then reads; a break ends them.
ssize_t read_export_source(void *context, uint8_t *buffer, size_t size)
{
	export_source &source = *(export_source *)context;
	if (source.head_given < source.head->size()) {
		size_t count = std::min(size, source.head->size() - source.head_given);
		memcpy(buffer, source.head->data() + source.head_given, count);
		source.head_given += count;
		return (ssize_t)count;
	}
	for (;;) {
		ssize_t got = read(source.fd, buffer, size);
		if (got >= 0 || errno != EINTR)
			return got;
		if (break_pending()) {
			source.broken = true;
			return -1;
		}
	}
}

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

}

int document_export(document_setup &setup, const char *out, std::string &error)
{
	served_document &served = setup.served;
	const char *name = served.path ? served.path : served.input >= 0 ? "standard input" : "quorla.doc";
	int fd = served.input;
	if (fd < 0) {
		fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
		struct stat info;
		const char *why = fd < 0 || fstat(fd, &info) != 0 ? strerror(errno)
				  : S_ISDIR(info.st_mode)         ? strerror(EISDIR)
				  : !S_ISREG(info.st_mode)        ? "not a regular file"
								  : nullptr;
		if (why) {
			if (fd >= 0)
				close(fd);
			error = "cannot open " + quote_name(name) + ": " + why;
			return EXIT_NOT_OPENED;
		}
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	}
	export_source source = {fd, &setup.head, 0, false};
	// Its buffers are too large for a small stack (ulimit -s 64).
	std::unique_ptr<text_document> held_document(new text_document);
	text_document &document = *held_document;
	if (served.text && !text_document_open(document, served.form, read_export_source, &source)) {
		const char *why =
			errno == EINVAL ? "the locale's character set cannot be read as text" : strerror(errno);
		error = "cannot open " + quote_name(name) + ": " + why;
		close(fd);
		return EXIT_NOT_OPENED;
	}

	// A regular file (or a new one) is written as a temporary file beside it, renamed
	// over it once whole, so it is never seen half written; a device or a pipe is written
	// straight, never replaced. A symbolic link keeps pointing at the file it names.
	std::string path = out;
	struct stat info;
	bool straight = stat(out, &info) == 0 && !S_ISREG(info.st_mode);
	if (!straight && lstat(out, &info) == 0 && S_ISLNK(info.st_mode)) {
		char *resolved = realpath(out, nullptr);
		if (resolved) {
			path = resolved;
			free(resolved);
		}
	}
	std::string temporary = path;
	size_t slash = temporary.rfind('/');
	temporary.insert(slash == std::string::npos ? 0 : slash + 1, ".");
	temporary += ".XXXXXX";
	int target = straight ? open(out, O_WRONLY | O_NOCTTY | O_CLOEXEC) : mkostemp(&temporary[0], O_CLOEXEC);
	int status = 0;
	int cause = 0;
	if (target < 0) {
		cause = errno;
		status = errno == EINTR && break_pending() ? break_take() : EXIT_SETTINGS;
	} else {
		if (!straight) {
			mode_t mask = umask(0);
			umask(mask);
			fchmod(target, 0666 & ~mask);
		}
		// Export runs once a process; a stack may be too small for the block.
		static uint8_t buffer[1 << 16];
		for (;;) {
			ssize_t got = served.text ? text_document_read(document, buffer, sizeof buffer)
						  : read_export_source(&source, buffer, sizeof buffer);
			if (got == 0)
				break;
			if (got < 0) {
				if (source.broken) {
					status = break_take();
				} else {
					error = "cannot read " + quote_name(name) + ": " + strerror(errno);
					status = EXIT_NOT_OPENED;
				}
				break;
			}
			if (!write_all(target, buffer, (size_t)got)) {
				cause = errno;
				status = errno == EINTR ? break_take() : EXIT_SETTINGS;
				break;
			}
		}
		if (status == 0 && ((!straight && fsync(target) != 0) || close(target) != 0)) {
			cause = errno;
			status = EXIT_SETTINGS;
		} else if (status != 0) {
			close(target);
		}
		if (!straight && status == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
			cause = errno;
			status = EXIT_SETTINGS;
		}
		if (!straight && status != 0)
			unlink(temporary.c_str());
	}
	if (status == EXIT_SETTINGS)
		error = "cannot write " + quote_name(out) + ": " + strerror(cause);
	if (served.text)
		text_document_close(document);
	close(fd);
	return status;
}
