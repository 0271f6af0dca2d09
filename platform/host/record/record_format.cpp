#include "record_format.h"

#include <string.h>
#include <strings.h>

#include "document_file.h"

bool record_format_of(const char *path, record_format &format)
{
	static const struct {
		const char *extension;
		record_format format;
	} known[] = {{".gif", RECORD_GIF}, {".mp4", RECORD_MP4}, {".webm", RECORD_WEBM}};
	const char *base = path_last_part(path);
	const char *dot = strrchr(base, '.');
	// A name that is only an extension (".gif") names a hidden file, not a format.
	if (!dot || dot == base)
		return false;
	for (const auto &entry : known) {
		if (strcasecmp(dot, entry.extension) == 0) {
			format = entry.format;
			return true;
		}
	}
	return false;
}
