// The progress bar names the file as a shell would read it back: no byte of
// the name reaches the terminal raw.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "quote.h"
#include "record_progress.h"

namespace {

TEST(RecordProgress, TheNameIsQuoted)
{
	const char *name = "\033]0;title\a.gif";
	char *text = nullptr;
	size_t length = 0;
	FILE *terminal = open_memstream(&text, &length);
	ASSERT_NE(terminal, nullptr);
	{
		record_progress progress(terminal, name);
		// The bar is drawn a few times a second at most.
		usleep(250000);
		progress.frame(16, 1, 2);
		progress.end();
	}
	fclose(terminal);
	std::string shown(text, length);
	free(text);
	EXPECT_NE(shown.find("quorla: " + quote_name(name) + " ["), std::string::npos) << shown;
	EXPECT_EQ(shown.find("\033]"), std::string::npos);
	EXPECT_EQ(shown.find('\a'), std::string::npos);
}

}
