#include "title.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "machine.h"

// What the title shows; a new title is written only when one of these changes.
struct title_state {
	bool written;
	uint8_t step;
	uint64_t progress;   // the share read in per cent, or for a document of no known size its KiB read
	const void *document;
};

static title_state last;

void machine_title_reset()
{
	last.written = false;
}

// The document's name as the user gave it, without its directory.
static const char *document_name()
{
	if (pc.document.input >= 0)
		return "standard input";
	if (!pc.document.path)
		return "quorla.doc";
	const char *slash = strrchr(pc.document.path, '/');
	return slash && slash[1] ? slash + 1 : pc.document.path;
}

bool machine_title(char *title, size_t size)
{
	title_state now = {true, pc.roll_step, 0, pc.document.path};
	if (pc.document_size > 0) {
		uint64_t read = pc.document_read < pc.document_size ? pc.document_read : pc.document_size;
		now.progress = read * 100 / pc.document_size;
	} else {
		now.progress = pc.document_read / 1024;
	}
	if (last.written && now.step == last.step && now.progress == last.progress && now.document == last.document)
		return false;
	last = now;

	const char *name = document_name();
	if (now.step == 0)
		snprintf(title, size, "%s \xE2\x80\x94 quorla", name);
	else if (pc.document_size > 0)
		snprintf(title, size, "%s (%u%%, %u scan line%s a frame) \xE2\x80\x94 quorla", name,
			 (unsigned)now.progress, (unsigned)now.step, now.step == 1 ? "" : "s");
	else
		snprintf(title, size, "%s (%llu KiB read, %u scan line%s a frame) \xE2\x80\x94 quorla", name,
			 (unsigned long long)now.progress, (unsigned)now.step, now.step == 1 ? "" : "s");
	return true;
}
