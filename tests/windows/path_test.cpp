// A path's last part on Windows, as the title shows the document's name and
// the recording's format is read from it: after the last '\', '/' or a
// drive's ':', whichever comes last.
#include <gtest/gtest.h>

#include "document_file.h"

namespace {

TEST(WindowsPath, LastPartAfterAnySeparator)
{
	struct path_case {
		const char *path, *last;
	};
	const path_case cases[] = {
		{"notes.txt", "notes.txt"},
		{"C:\\Users\\me\\notes.txt", "notes.txt"},
		{"docs/notes.txt", "notes.txt"},
		{"docs\\sub/notes.txt", "notes.txt"},
		{"docs/sub\\notes.txt", "notes.txt"},
		{"C:notes.txt", "notes.txt"},
		{"\\\\server\\share\\caf\xC3\xA9 \xE6\x96\x87.doc", "caf\xC3\xA9 \xE6\x96\x87.doc"},
		// A path that ends at a separator names no file: it is shown whole.
		{"docs\\", "docs\\"},
	};
	for (const path_case &c : cases) {
		SCOPED_TRACE(c.path);
		EXPECT_STREQ(path_last_part(c.path), c.last);
	}
}

}   // namespace
