#include "title.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "quote.h"

#define DASH "\xE2\x80\x94"

std::string title_text(const run_status &status)
{
	std::string name = !status.document_name   ? "quorla.doc"
			   : status.document_named ? quote_name(status.document_name)
						   : status.document_name;
	char details[160];
	if (status.scroll_step == 0) {
		snprintf(details, sizeof details, "code page %u", status.page->number);
	} else {
		char how_far[64];
		if (status.size_known) {
			// An empty file has all of itself on screen from the start.
			uint64_t shown =
				status.bytes_shown < status.document_size ? status.bytes_shown : status.document_size;
			unsigned share = status.document_size ? (unsigned)(shown * 100 / status.document_size) : 100;
			snprintf(how_far, sizeof how_far, "%u%%", share);
		} else {
			snprintf(how_far, sizeof how_far, "%llu KiB read",
				 (unsigned long long)(status.bytes_read / 1024));
		}
		snprintf(details, sizeof details, "%s, %u scan line%s a frame%s, code page %u", how_far,
			 (unsigned)status.scroll_step, status.scroll_step == 1 ? "" : "s",
			 status.paused ? ", paused" : "", status.page->number);
	}
	return name + " (" + details + ") " DASH " quorla";
}
