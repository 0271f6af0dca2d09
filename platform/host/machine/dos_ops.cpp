// The DOS file and console operations of the reader, on the host's files
// (document_file.h opens them) and the emulated PC's key source.
#include "exit_status.h"
#include "dos.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string.h>

#include "document_file.h"
#include "keyboard_break.h"
#include "machine.h"
#include "text_document.h"
#include "trace.h"

// Bytes of the document's descriptor: first those the machine took before the run, then a read.
static ssize_t read_input(int fd, uint8_t *buffer, size_t size, size_t &head_served)
{
	if (fd == pc.document.input && head_served < pc.document.head_size) {
		size_t count = pc.document.head_size - head_served < size ? pc.document.head_size - head_served : size;
		memcpy(buffer, pc.document.head + head_served, count);
		head_served += count;
		return (ssize_t)count;
	}
	return read(fd, buffer, size);
}

// The served descriptor's bytes for the converter: a read, counted as read from the document.
static ssize_t read_served(void *context, uint8_t *buffer, size_t size)
{
	int fd = *(const int *)context;
	for (;;) {
		// The converter may read many times for one block of text: each read is a DOS call.
		machine_check_break();
		ssize_t got = read_input(fd, buffer, size, pc.head_served);
		if (got >= 0) {
			pc.document_read += (uint64_t)got;
			return got;
		}
		if (errno != EINTR)
			return -1;
		machine_check_break();
	}
}

// Opens what the reader finds under name: the descriptor or the file the machine
// serves as quorla.doc, else the file itself; -1, with document_error set, when it cannot.
static int open_served(const char *name, struct stat &info)
{
	bool served = strcmp(name, "quorla.doc") == 0;
	if (served && pc.document.input >= 0) {
		// Standard input may be a pipe: of a descriptor, only a directory cannot be read.
		if (fstat(pc.document.input, &info) != 0) {
			pc.document_error = strerror(errno);
			return -1;
		}
		pc.document_error = S_ISDIR(info.st_mode) ? strerror(EISDIR) : nullptr;
		return pc.document_error ? -1 : pc.document.input;
	}
	const char *path = served && pc.document.path ? pc.document.path : name;
	return document_file_open(path, info, pc.document_error);
}

int16_t open_document(const char *name)
{
	struct stat info;
	int fd = open_served(name, info);
	if (fd > INT16_MAX) {
		pc.document_error = strerror(EMFILE);
		close(fd);
		fd = -1;
	}
	pc.head_served = 0;
	if (fd >= 0 && pc.document.text && strcmp(name, "quorla.doc") == 0) {
		pc.text_fd = fd;
		if (text_document_open(pc.text, pc.document.form, read_served, &pc.text_fd)) {
			pc.text_handle = (int16_t)fd;
		} else {
			pc.document_error =
				errno == EINVAL ? "the locale's character set cannot be read as text" : strerror(errno);
			close(fd);
			fd = -1;
		}
	}
	if (fd >= 0) {
		pc.open_handle = (int16_t)fd;
		pc.document_size_known = S_ISREG(info.st_mode);
		pc.document_size = pc.document_size_known ? (uint64_t)info.st_size : 0;
		pc.document_read = 0;
	}
	trace_event(pc.frame, "open %s %s", name, fd >= 0 ? "ok" : "fail");
	return (int16_t)(fd >= 0 ? fd : -1);
}

// Reads up to size bytes of the file as stored; the count, or -1 when it fails before any.
static int read_stored(int16_t handle, uint8_t *buffer, uint16_t size)
{
	uint16_t count = 0;
	while (count < size) {
		ssize_t got = read_input(handle, buffer + count, size - count, pc.head_served);
		if (got > 0) {
			count = (uint16_t)(count + got);
		} else if (got < 0 && errno == EINTR) {
			machine_check_break();
		} else {
			// Bytes read before a failure still count; the failure shows at the next read.
			if (got < 0 && count == 0)
				return -1;
			break;
		}
	}
	pc.document_read += count;
	return count;
}

int16_t read_block(int16_t handle, uint8_t *buffer, uint16_t size)
{
	// A break is taken at every read, as DOS checks for Ctrl-C at its calls: a line
	// with no end would otherwise read on with no frame and no key point to take one.
	if (pc.screen_open)
		pc.screen->poll_events();
	machine_check_break();
	int count = handle == pc.text_handle ? (int)text_document_read(pc.text, buffer, size)
					     : read_stored(handle, buffer, size);
	if (count < 0) {
		trace_event(pc.frame, "read %u fail", size);
		return -1;
	}
	trace_event(pc.frame, "read %u %d", size, count);
	return (int16_t)count;
}

void close_document(int16_t handle)
{
	if (handle == pc.text_handle) {
		pc.missing_glyphs += text_document_missing(pc.text);
		text_document_close(pc.text);
		pc.text_handle = -1;
	}
	if (handle == pc.open_handle)
		pc.open_handle = -1;
	close(handle);
	trace_event(pc.frame, "close");
}

bool key_ready()
{
	machine_check_break();
	bool ready = pc.keys->ready(pc.frame);
	pc.key_announced = ready;
	machine_check_break();
	return ready;
}

uint8_t read_key()
{
	// The trace is complete up to any wait for a person; one that cannot be written ends the run first.
	trace_flush();
	machine_check_break();
	uint8_t value;
	// A read that key_ready did not announce is the reader waiting for a key: a pause.
	bool announced = pc.key_announced;
	pc.key_announced = false;
	if (pc.screen_open && !announced) {
		run_status status = machine_status();
		status.paused = true;
		pc.screen->paused(status);
	}
	if (!pc.keys->read(pc.frame, value)) {
		// A wait cut short by a break takes that break; otherwise no key can ever come.
		machine_check_break();
		machine_break(EXIT_BREAK);
	}
	trace_event(pc.frame, "key %02x", value);
	return value;
}
