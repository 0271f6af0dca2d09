#include "title.h"

#include <stdint.h>
#include <stdio.h>

void title_text(const run_status &status, char *title, size_t size)
{
	const char *name = status.document_name ? status.document_name : "quorla.doc";
	unsigned page = status.page->number;
	if (status.scroll_step == 0) {
		snprintf(title, size, "%s (code page %u) \xE2\x80\x94 quorla", name, page);
		return;
	}
	char how_far[64];
	if (status.size_known) {
		// An empty file has all of itself on screen from the start.
		uint64_t shown = status.bytes_shown < status.document_size ? status.bytes_shown : status.document_size;
		unsigned share = status.document_size ? (unsigned)(shown * 100 / status.document_size) : 100;
		snprintf(how_far, sizeof how_far, "%u%%", share);
	} else {
		snprintf(how_far, sizeof how_far, "%llu KiB read", (unsigned long long)(status.bytes_read / 1024));
	}
	snprintf(title, size, "%s (%s, %u scan line%s a frame%s, code page %u) \xE2\x80\x94 quorla", name, how_far,
		 (unsigned)status.scroll_step, status.scroll_step == 1 ? "" : "s", status.paused ? ", paused" : "",
		 page);
}
