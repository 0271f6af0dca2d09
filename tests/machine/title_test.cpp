// The title of the screen while the reader rolls: the document's name, the
// share of it shown and the speed, as the frontends are given it at each retrace.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend.h"
#include "machine.h"
#include "reader_program.h"
#include "scratch_dir.h"
#include "title.h"
#include "typed_keys.h"

namespace {

// Makes the title as the window does, from what the machine tells it, and keeps each new one.
class title_frontend : public frontend {
public:
	bool open() override
	{
		take(machine_status());
		return true;
	}
	void retrace(const vga_adapter &, const run_status &status) override { take(status); }
	void paused(const run_status &status) override { take(status); }
	void take(const run_status &status)
	{
		std::string title = title_text(status);
		if (titles.empty() || titles.back() != title)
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

// The title's share of a file, in per cent, or -1 when it shows none.
int share_of(const std::string &title)
{
	size_t open = title.find('(');
	return open == std::string::npos ? -1 : atoi(title.c_str() + open + 1);
}

// The speed a title shows, in scan lines a frame, or 0 when it shows none.
int step_of(const std::string &title)
{
	size_t comma = title.find(", ");
	return comma == std::string::npos ? 0 : atoi(title.c_str() + comma + 2);
}

TEST(Title, NamesTheDocumentAndFollowsTheShareShownAndTheSpeed)
{
	scratch_dir dir;
	dir.write("notes.txt", long_document());
	std::string path = dir.path + "/notes.txt";
	served_document document;
	document.path = path.c_str();
	// Up to 16 scan lines a frame, a whole row, then down again to 4.
	typed_keys keys("+++++--");
	title_frontend screen;
	ASSERT_EQ(reader_run(&screen, &keys, document), 0);
	ASSERT_GE(screen.titles.size(), 3u);
	EXPECT_EQ(screen.titles[0], std::string("notes.txt (code page 437)") + dash);
	EXPECT_EQ(screen.titles[1], std::string("notes.txt (0%, 1 scan line a frame, code page 437)") + dash);
	EXPECT_EQ(screen.titles.back(), std::string("notes.txt (100%, 4 scan lines a frame, code page 437)") + dash);
	// The share rises with the lines that come in, not with the blocks read:
	// each row brings 61 of the 18,300 bytes, a third of one per cent.
	std::vector<int> steps;
	for (size_t i = 1; i < screen.titles.size(); i++) {
		SCOPED_TRACE(screen.titles[i]);
		EXPECT_GE(share_of(screen.titles[i]), share_of(screen.titles[i - 1]));
		EXPECT_LE(share_of(screen.titles[i]) - share_of(screen.titles[i - 1]), 1);
		if (steps.empty() || steps.back() != step_of(screen.titles[i]))
			steps.push_back(step_of(screen.titles[i]));
	}
	EXPECT_EQ(steps, (std::vector<int>{1, 2, 4, 8, 16, 8, 4}));
}

// An empty file is all on screen from the start; a pause says so.
TEST(Title, ShowsAnEmptyFileWholeAndAPause)
{
	scratch_dir dir;
	dir.write("empty.txt", "");
	std::string path = dir.path + "/empty.txt";
	served_document document;
	document.path = path.c_str();
	// Space pauses; with no key left to end the pause the run ends as a break.
	typed_keys keys(" ");
	title_frontend screen;
	EXPECT_EQ(reader_run(&screen, &keys, document), 130);
	ASSERT_GE(screen.titles.size(), 3u);
	EXPECT_EQ(screen.titles[1], std::string("empty.txt (100%, 1 scan line a frame, code page 437)") + dash);
	EXPECT_EQ(screen.titles.back(),
		  std::string("empty.txt (100%, 1 scan line a frame, paused, code page 437)") + dash);
}

// Standard input has no size to take a share of: the title counts what has come,
// and names the code page the PC holds.
TEST(Title, CountsWhatAPipeHasGiven)
{
	int pipe_ends[2];
	ASSERT_EQ(pipe(pipe_ends), 0);
	std::string text = long_document();
	ASSERT_EQ(write(pipe_ends[1], text.data(), text.size()), (ssize_t)text.size());
	close(pipe_ends[1]);
	served_document document;
	document.input = pipe_ends[0];
	// The code page is the PC's, whichever it holds.
	document.form.page = code_page_find(866);
	typed_keys keys("");
	title_frontend screen;
	ASSERT_EQ(reader_run(&screen, &keys, document), 0);
	ASSERT_GE(screen.titles.size(), 3u);
	EXPECT_EQ(screen.titles[0], std::string("standard input (code page 866)") + dash);
	EXPECT_EQ(screen.titles[1],
		  std::string("standard input (16 KiB read, 1 scan line a frame, code page 866)") + dash);
	EXPECT_EQ(screen.titles.back(),
		  std::string("standard input (17 KiB read, 1 scan line a frame, code page 866)") + dash);
}

// A name reaches the title as messages show it: no control byte raw, and
// UTF-8 throughout, whatever its bytes; standard input is no name.
TEST(Title, QuotesTheNameAsMessagesDo)
{
	struct name_case {
		const char *name;
		bool named;
		const char *title;
	};
	// clang-format off
	const name_case cases[] = {
		{"notes.txt", true, "notes.txt"},
		{"caf\xC3\xA9.txt", true, "caf\xC3\xA9.txt"},
		{"a\x1B]0;owned\a.txt", true, "'a'$'\\033'']0;owned'$'\\a''.txt'"},
		{"two\nlines", true, "'two'$'\\n''lines'"},
		{"caf\xE9.txt", true, "'caf'$'\\351''.txt'"},   // Latin-1, no UTF-8
		{"my notes", true, "'my notes'"},
		{"standard input", false, "standard input"},
	};
	// clang-format on
	for (const name_case &c : cases) {
		SCOPED_TRACE(c.name);
		run_status status = {};
		status.document_name = c.name;
		status.document_named = c.named;
		status.page = code_page_find(437);
		EXPECT_EQ(title_text(status), std::string(c.title) + " (code page 437)" + dash);
	}
}

// The title for a window system's name in the locale's encoding: what the
// character set has, as it writes it; the dash as it has it, or '-'; else '?'.
TEST(Title, GivenInTheLocalesCharacterSet)
{
	struct charset_case {
		const char *title, *charset, *expected;
	};
	// clang-format off
	const charset_case cases[] = {
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "UTF-8", "caf\xC3\xA9 \xE2\x80\x94 quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "ISO-8859-1", "caf\xE9 - quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "CP1252", "caf\xE9 \x97 quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "ANSI_X3.4-1968", "caf? - quorla"},
		{"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x80\x94 quorla", "ISO-8859-1", "???? - quorla"},
		{"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB \xE2\x80\x94 quorla", "KOI8-R", "\xC6\xC1\xCA\xCC - quorla"},
		{"caf\xC3\xA9 \xE2\x80\x94 quorla", "no such character set", "caf? - quorla"},
	};
	// clang-format on
	for (const charset_case &c : cases) {
		SCOPED_TRACE(c.charset);
		EXPECT_EQ(title_in_charset(c.title, c.charset), c.expected);
	}
}

}   // namespace
