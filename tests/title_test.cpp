// The title of the screen while the reader rolls: the document's name, the
// share of it read and the speed, as the frontends are given it at each retrace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "frontend.h"
#include "machine.h"
#include "reader.h"
#include "scratch_dir.h"
#include "title.h"
#include "typed_keys.h"

namespace {

// Asks for the title as the window does, and keeps each new one.
class title_frontend : public frontend {
public:
	bool open() override
	{
		machine_title_reset();
		take();
		return true;
	}
	void retrace(const vga_adapter &, uint64_t) override { take(); }
	void take()
	{
		char title[256];
		if (machine_title(title, sizeof title))
			titles.push_back(title);
	}
	std::vector<std::string> titles;
};

// 300 lines, 18,300 bytes: the first block read is 89% of it.
std::string long_document()
{
	std::string document;
	for (int i = 0; i < 300; i++)
		document += std::string(59, 'a' + i % 26) + "\r\n";
	return document;
}

const char *const dash = " \xE2\x80\x94 quorla";

TEST(Title, NamesTheDocumentAndFollowsTheShareReadAndTheSpeed)
{
	scratch_dir dir;
	dir.write("notes.txt", long_document());
	std::string path = dir.path + "/notes.txt";
	served_document document;
	document.path = path.c_str();
	// Up to 16 scan lines a frame, a whole row, then down again to 4.
	typed_keys keys("+++++--");
	title_frontend screen;
	ASSERT_EQ(machine_run(reader_main, &screen, &keys, document), 0);
	std::vector<std::string> expected = {
		std::string("notes.txt") + dash,
		std::string("notes.txt (89%, 1 scan line a frame)") + dash,
		std::string("notes.txt (89%, 2 scan lines a frame)") + dash,
		std::string("notes.txt (89%, 4 scan lines a frame)") + dash,
		std::string("notes.txt (89%, 8 scan lines a frame)") + dash,
		std::string("notes.txt (89%, 16 scan lines a frame)") + dash,
		std::string("notes.txt (89%, 8 scan lines a frame)") + dash,
		std::string("notes.txt (89%, 4 scan lines a frame)") + dash,
		std::string("notes.txt (100%, 4 scan lines a frame)") + dash,
	};
	EXPECT_EQ(screen.titles, expected);
}

// Standard input has no size to take a share of: the title counts what has come.
TEST(Title, CountsWhatAPipeHasGiven)
{
	int pipe_ends[2];
	ASSERT_EQ(pipe(pipe_ends), 0);
	std::string text = long_document();
	ASSERT_EQ(write(pipe_ends[1], text.data(), text.size()), (ssize_t)text.size());
	close(pipe_ends[1]);
	served_document document;
	document.input = pipe_ends[0];
	typed_keys keys("");
	title_frontend screen;
	ASSERT_EQ(machine_run(reader_main, &screen, &keys, document), 0);
	ASSERT_GE(screen.titles.size(), 3u);
	EXPECT_EQ(screen.titles[0], std::string("standard input") + dash);
	EXPECT_EQ(screen.titles[1], std::string("standard input (16 KiB read, 1 scan line a frame)") + dash);
	EXPECT_EQ(screen.titles.back(), std::string("standard input (17 KiB read, 1 scan line a frame)") + dash);
}

}  // namespace
