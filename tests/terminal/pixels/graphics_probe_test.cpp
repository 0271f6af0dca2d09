// What a terminal can show, read from its answers; and where the picture then goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "clock.h"
#include "graphics_layout.h"
#include "graphics_probe.h"
#include "pixel_protocols.h"

namespace {

// Checks the path from a terminal's raw bytes to the picture on screen: bytes parsed into answers,
// answers turned into a pixel size, the size into an area of cells, and the answers into a choice
// of protocol. The pure functions are driven by tables of cases. The probe itself runs over one
// end of a socket pair while a thread at the other end plays the terminal. That thread must have
// ended before a test reads what it heard.
const char kitty_ok[] = "\033_Gi=31;OK\033\\";
const char plain_attributes[] = "\033[?62;22c";
// The 4 after the class number 63 is what tells of sixel; plain_attributes carries only 62 and 22,
// so it ends a set of answers without promising any graphics.
const char vt340_attributes[] = "\033[?63;1;2;3;4;6;9;15;16;22;28;29c";
// Bytes out of place, answers without numbers or with zeros, another terminal's
// report, then attributes with nothing in them.
const char garbage[] = "\xff\x00\033\033[;;t\033[4;0;5t\033[6;;t\033]11;rgb:0/0/0\a\033[?;c";

struct answers_case {
	const char *name;
	std::string bytes;
	bool kitty, sixel, attributes;
	// Zero means the size was not told. The reports give height before width, so "4;800;1200t" is
	// expected here as width 1200 and height 800.
	int area_width, area_height, cell_width, cell_height;
	// Defaulted so that rows not concerned with the terminal's name can leave it out.
	bool sixel_fill = false;
};

TEST(GraphicsProbe, AnswersTellWhatTheTerminalShows)
{
	// An answer counts only once it is ended: "cut short" keeps the kitty answer but not the
	// attributes that lack their final c, and an unended kitty answer swallows the attributes
	// after it. In "huge numbers" the overlong height stops at 1000000 while the width 3 stays.
	// The garbage row gives its length by hand because its second byte is a NUL, which would end a
	// string built from the pointer alone.
	const answers_case cases[] = {
		{"kitty", std::string(kitty_ok) + "\033[4;800;1200t\033[6;20;10t" + plain_attributes, true, false, true,
		 1200, 800, 10, 20},
		{"sixel", std::string("\033[4;400;640t") + vt340_attributes, false, true, true, 640, 400, 0, 0},
		{"both", std::string(kitty_ok) + "\033[?62;4;22c", true, true, true, 0, 0, 0, 0},
		{"neither", plain_attributes, false, false, true, 0, 0, 0, 0},
		{"nothing", "", false, false, false, 0, 0, 0, 0},
		// The class number leads the attributes: a 4 there is no sixel.
		{"class 4 only", "\033[?4;22c", false, false, true, 0, 0, 0, 0},
		{"kitty says no", std::string("\033_Gi=31;ENOENT:no such image\033\\") + plain_attributes, false, false,
		 true, 0, 0, 0, 0},
		{"another image's OK", std::string("\033_Gi=7;OK\033\\") + plain_attributes, false, false, true, 0, 0,
		 0, 0},
		{"keys typed among the answers", std::string("a\033[A") + kitty_ok + "q\033OP" + vt340_attributes, true,
		 true, true, 0, 0, 0, 0},
		{"garbage", std::string(garbage, sizeof garbage - 1), false, false, true, 0, 0, 0, 0},
		{"cut short", std::string(kitty_ok) + "\033[?62;4", true, false, false, 0, 0, 0, 0},
		{"unended kitty answer", "\033_Gi=31;OK\033[?62;4c", false, false, false, 0, 0, 0, 0},
		{"huge numbers", "\033[4;99999999999999;3t\033[?62;4c", false, true, true, 3, 1000000, 0, 0},
		// The name and version: only xterm is trusted to fill an opaque sixel image with register 0.
		{"xterm by name", std::string("\033P>|XTerm(379)\033\\") + vt340_attributes, false, true, true, 0, 0, 0,
		 0, true},
		{"another by name", std::string("\033P>|foot(1.13.1)\033\\") + vt340_attributes, false, true, true, 0,
		 0, 0, 0, false},
		{"xterm's name in another string", std::string("\033P1$r>|XTerm(379)\033\\") + vt340_attributes, false,
		 true, true, 0, 0, 0, 0, false},
		{"unended name", "\033P>|XTerm(379)\033[?62;4c", false, false, false, 0, 0, 0, 0, false},
	};
	for (const answers_case &c : cases) {
		SCOPED_TRACE(c.name);
		graphics_answers a = graphics_parse_answers((const uint8_t *)c.bytes.data(), c.bytes.size());
		EXPECT_EQ(a.kitty, c.kitty);
		EXPECT_EQ(a.sixel, c.sixel);
		EXPECT_EQ(a.attributes, c.attributes);
		EXPECT_EQ(a.area_width, c.area_width);
		EXPECT_EQ(a.area_height, c.area_height);
		EXPECT_EQ(a.cell_width, c.cell_width);
		EXPECT_EQ(a.cell_height, c.cell_height);
		EXPECT_EQ(a.sixel_fill, c.sixel_fill);
	}
}

// The window size wins, but only with both numbers: 800 by 0 falls back to the answers. Among
// those the text area goes before the cells, so told gives 1000 by 500 and not 80 * 9 by 25 * 18.
// With cells alone that product, 720 by 450, is the result.
TEST(GraphicsProbe, PixelsComeFromTheWindowSizeElseTheAnswers)
{
	graphics_answers told;
	told.area_width = 1000;
	told.area_height = 500;
	told.cell_width = 9;
	told.cell_height = 18;
	graphics_answers cells_only;
	cells_only.cell_width = 9;
	cells_only.cell_height = 18;
	struct size_case {
		const char *name;
		int x_pixels, y_pixels;
		graphics_answers answers;
		int width, height;
	} cases[] = {
		{"window size", 800, 600, told, 800, 600},        {"window size without pixels", 0, 0, told, 1000, 500},
		{"half a window size", 800, 0, told, 1000, 500},  {"cells only", 0, 0, cells_only, 720, 450},
		{"nothing told", 0, 0, graphics_answers(), 0, 0},
	};
	for (const size_case &c : cases) {
		SCOPED_TRACE(c.name);
		terminal_size size = graphics_size(80, 25, c.x_pixels, c.y_pixels, c.answers);
		EXPECT_EQ(size.columns, 80);
		EXPECT_EQ(size.rows, 25);
		EXPECT_EQ(size.width, c.width);
		EXPECT_EQ(size.height, c.height);
	}
}

// Sizes no screen has, as a hostile or broken terminal may tell them: held to
// what a screen can be, with no overflow on the way (the sanitizer build
// checks that), and a picture whose work each frame is bounded.
TEST(GraphicsProbe, SizesAreHeldToWhatAScreenCanBe)
{
	// A million is where the parser stopped the overlong number in the first table. Multiplied by
	// 3000 columns it makes 3,000,000,000, more than a 32-bit int holds, so the limit has to act
	// before or without such a product.
	graphics_answers huge_area, huge_cells;
	huge_area.area_width = huge_area.area_height = 1000000;
	huge_cells.cell_width = huge_cells.cell_height = 1000000;
	struct size_case {
		const char *name;
		int columns, rows, x_pixels, y_pixels;
		graphics_answers answers;
		int width, height;
	} cases[] = {
		{"a huge text area told", 80, 25, 0, 0, huge_area, TERMINAL_MOST_PIXELS, TERMINAL_MOST_PIXELS},
		{"huge cells times 3000 columns", 3000, 1000, 0, 0, huge_cells, TERMINAL_MOST_PIXELS,
		 TERMINAL_MOST_PIXELS},
		{"the window size's largest pixels", 80, 25, 65535, 65535, graphics_answers(), TERMINAL_MOST_PIXELS,
		 TERMINAL_MOST_PIXELS},
		{"a 4K screen as it is", 240, 67, 3840, 2144, graphics_answers(), 3840, 2144},
	};
	for (const size_case &c : cases) {
		SCOPED_TRACE(c.name);
		terminal_size size = graphics_size(c.columns, c.rows, c.x_pixels, c.y_pixels, c.answers);
		EXPECT_EQ(size.width, c.width);
		EXPECT_EQ(size.height, c.height);
		graphics_area area = graphics_fit(size, size.rows);
		// Zero rows is how graphics_fit reports that there is no room, so holding the size to its
		// limits must not shrink the area to nothing.
		EXPECT_GT(area.rows, 0);
		EXPECT_LE(area.width, GRAPHICS_MOST_WIDTH);
		EXPECT_LE(area.height, GRAPHICS_MOST_HEIGHT);
	}
	// Here the cell counts are out of range too. Unheld, a million columns of a million pixels
	// would come to 10^12.
	terminal_size many_cells = graphics_size(1000000, 1000000, 0, 0, huge_cells);
	EXPECT_LE(many_cells.columns, TERMINAL_MOST_CELLS);
	EXPECT_LE(many_cells.rows, TERMINAL_MOST_CELLS);
}

// What came among the answers that is no answer is the user's: keys typed
// during the probe, in order, and an answer cut short, for the keys to pass over.
TEST(GraphicsProbe, WhatIsNoAnswerIsHandedBack)
{
	struct typed_case {
		const char *name;
		std::string bytes, typed;
	} cases[] = {
		{"keys among the answers", std::string("a\033[A") + kitty_ok + "q\033OP" + vt340_attributes + "+",
		 "a\033[Aq\033OP+"},
		{"answers only", std::string(kitty_ok) + "\033[4;400;640t\033[6;16;8t" + plain_attributes, ""},
		{"keys only", "++++", "++++"},
		{"an answer cut short", std::string("-") + kitty_ok + "\033[?62;4", "-\033[?62;4"},
		{"a kitty answer cut short", "x\033_Gi=31;O", "x\033_Gi=31;O"},
	};
	for (const typed_case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string typed;
		// The third argument collects the leftovers in the order they came, with the answers cut
		// out from between them: "a", the up arrow, "q" and F1 close up around the kitty answer. A
		// sequence without its final byte comes back unchanged.
		graphics_parse_answers((const uint8_t *)c.bytes.data(), c.bytes.size(), &typed);
		EXPECT_EQ(typed, c.typed);
	}
}

// Milliseconds are the unit of the probe's limit. The division drops the fraction, so the
// difference of two calls can be up to a millisecond short.
int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

// A terminal on the other end of a socket: reads the queries, then answers with a script, in pieces.
struct scripted_terminal {
	// The test hands ends[0] to graphics_probe for both reading and writing; the thread uses
	// ends[1].
	int ends[2];
	// Written by the thread without a lock, so read it only after finish() has joined that thread.
	std::string heard;
	std::thread side;

	// want is how many query bytes must arrive before the answer is sent. Set higher than what the
	// probe sends, it would keep the thread reading and the probe would run into its limit.
	explicit scripted_terminal(std::string answer, size_t want = strlen(graphics_queries))
	{
		EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
		// answer and want are copied because the thread outlives the constructor's arguments; this
		// is captured, so the object must stay where it is while the thread runs.
		side = std::thread([this, answer, want] {
			char buffer[256];
			while (heard.size() < want) {
				ssize_t got = ::read(ends[1], buffer, sizeof buffer);
				// Zero comes once finish() has shut the socket down; leaving here lets the join
				// return even if the queries never came in full.
				if (got <= 0)
					return;
				heard.append(buffer, (size_t)got);
			}
			// Five bytes a write split the answers in their middle: kitty_ok goes out as ESC _Gi=,
			// then 31;OK, and its terminator only with the third write. An empty answer writes
			// nothing.
			for (size_t i = 0; i < answer.size(); i += 5)
				(void)!::write(ends[1], answer.data() + i,
					       answer.size() - i < 5 ? answer.size() - i : 5);
		});
	}
	// Hangs up and waits for the terminal's side to end.
	void finish()
	{
		// Wakes a thread still blocked in read; without it the join below could wait for ever.
		shutdown(ends[0], SHUT_RDWR);
		// A test may call finish() and the destructor calls it again; joining a second time would
		// throw.
		if (side.joinable())
			side.join();
	}
	~scripted_terminal()
	{
		// The thread must be gone before its descriptor is closed, and destroying a std::thread
		// that is still joinable ends the program.
		finish();
		close(ends[0]);
		close(ends[1]);
	}
};

TEST(GraphicsProbe, TheDeviceAttributesEndTheWait)
{
	scripted_terminal terminal(std::string(kitty_ok) + vt340_attributes);
	int64_t start = now_ms();
	graphics_answers a = graphics_probe(terminal.ends[0], terminal.ends[0], 5000);
	// Well under the limit of 5000, so it was the attributes, sent last, that ended the wait and
	// not the clock.
	EXPECT_LT(now_ms() - start, 4000);
	EXPECT_TRUE(a.kitty);
	EXPECT_TRUE(a.sixel);
	terminal.finish();
	EXPECT_EQ(terminal.heard, graphics_queries);
}

// Through tmux or screen the kitty query is not sent: tmux would make it the pane's title.
TEST(GraphicsProbe, AMultiplexerIsNotAskedForKittyGraphics)
{
	struct multiplexer_case {
		// A null pointer stands for a variable that is not set. An empty TMUX counts the same, and
		// a TERM such as tmux-256color is enough without either variable.
		const char *name, *tmux, *sty, *term;
		bool multiplexed;
	} cases[] = {
		{"TMUX set", "/tmp/tmux-0/default,1,0", nullptr, "xterm-256color", true},
		{"STY set", nullptr, "1234.pts-0.host", "xterm", true},
		{"TERM tmux", nullptr, nullptr, "tmux-256color", true},
		{"TERM screen", nullptr, nullptr, "screen.xterm-256color", true},
		{"TMUX empty", "", nullptr, "xterm-kitty", false},
		{"a terminal of its own", nullptr, nullptr, "xterm-kitty", false},
		{"no TERM", nullptr, nullptr, nullptr, false},
	};
	for (const multiplexer_case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(graphics_multiplexed(c.tmux, c.sty, c.term), c.multiplexed);
	}
	// The kitty query comes first in graphics_queries, so stepping over its length leaves exactly
	// the other queries. The check below makes sure the cut falls at the start of the next one.
	const char *past_kitty = graphics_queries + graphics_kitty_query_length;
	ASSERT_EQ(strncmp(past_kitty, "\033[14t", 5), 0);
	// Waits for the shorter text only, since the kitty query will not arrive.
	scripted_terminal terminal(vt340_attributes, strlen(past_kitty));
	graphics_answers a = graphics_probe(terminal.ends[0], terminal.ends[0], 5000, nullptr, false);
	EXPECT_TRUE(a.sixel);
	EXPECT_FALSE(a.kitty);
	terminal.finish();
	EXPECT_EQ(terminal.heard, past_kitty);
}

TEST(GraphicsProbe, KeysTypedBeforeTheAnswersAreHandedBack)
{
	// Keys stand before and between the answers; the attributes come last because they end the
	// wait.
	scripted_terminal terminal(std::string("++") + kitty_ok + "\033[B" + vt340_attributes);
	std::string typed;
	graphics_answers a = graphics_probe(terminal.ends[0], terminal.ends[0], 5000, &typed);
	EXPECT_TRUE(a.kitty);
	EXPECT_EQ(typed, "++\033[B");
}

TEST(GraphicsProbe, ATerminalThatAnswersNothingIsWaitedForOnlyTheLimit)
{
	// The thread takes in the queries and sends nothing, but the socket stays open, so the probe
	// meets silence and not a hangup.
	scripted_terminal terminal("");
	int64_t start = now_ms();
	graphics_answers a = graphics_probe(terminal.ends[0], terminal.ends[0], 150);
	int64_t waited = now_ms() - start;
	// A little under the limit of 150, which leaves room for the fraction now_ms drops.
	EXPECT_GE(waited, 140);
	EXPECT_LT(waited, 2000);
	EXPECT_FALSE(a.kitty);
	EXPECT_FALSE(a.sixel);
	EXPECT_FALSE(a.attributes);
}

TEST(GraphicsLayout, TheLargestFourByThreeAreaOfWholeCellsInTheMiddle)
{
	struct fit_case {
		const char *name;
		terminal_size size;
		int max_rows;
		// In the order column, row, columns, rows, width, height. For the wide case, 1000 lines
		// call for 1333 dots, or 133 cells of 10, and half of the 67 columns left over rounds down
		// to 33. For the narrow case, 400 dots call for 300 lines, or 15 rows of 20, and half of
		// the 45 rows left over gives 22.
		graphics_area area;
	} cases[] = {
		// 25 rows of 16 lines make 400; 533 dots across are 66.7 cells of 8.
		{"80 by 25 of 8 by 16", {80, 25, 640, 400}, 25, {6, 0, 67, 25, 536, 400}},
		{"one row kept free", {80, 25, 640, 400}, 24, {8, 0, 64, 24, 512, 384}},
		{"wide: the height sets it", {200, 50, 2000, 1000}, 50, {33, 0, 133, 50, 1330, 1000}},
		{"narrow: the width sets it", {40, 60, 400, 1200}, 60, {0, 22, 40, 15, 400, 300}},
		{"no pixels told: 8 by 16 cells", {80, 25, 0, 0}, 25, {6, 0, 67, 25, 536, 400}},
		{"no room", {0, 0, 0, 0}, 25, {0, 0, 0, 0, 0, 0}},
	};
	for (const fit_case &c : cases) {
		SCOPED_TRACE(c.name);
		graphics_area a = graphics_fit(c.size, c.max_rows);
		EXPECT_EQ(a.column, c.area.column);
		EXPECT_EQ(a.row, c.area.row);
		EXPECT_EQ(a.columns, c.area.columns);
		EXPECT_EQ(a.rows, c.area.rows);
		EXPECT_EQ(a.width, c.area.width);
		EXPECT_EQ(a.height, c.area.height);
	}
}

TEST(GraphicsChoice, AutoTakesKittyThenSixelThenText)
{
	graphics_answers none, kitty, sixel, both;
	kitty.kitty = true;
	sixel.sixel = true;
	both.kitty = both.sixel = true;
	struct pick_case {
		const char *name;
		const graphics_answers &answers;
		const char *picks[4];   // for auto, kitty, sixel and text; "text": no protocol
	} cases[] = {
		{"no graphics", none, {"text", "kitty", "sixel", "text"}},
		{"kitty", kitty, {"kitty", "kitty", "sixel", "text"}},
		{"sixel", sixel, {"sixel", "kitty", "sixel", "text"}},
		{"both", both, {"kitty", "kitty", "sixel", "text"}},
	};
	// In the same order as picks, since one index serves both.
	const char *names[4] = {"auto", "kitty", "sixel", "text"};
	for (const pick_case &c : cases) {
		for (int i = 0; i < 4; i++) {
			SCOPED_TRACE(testing::Message() << c.name << ", " << names[i]);
			graphics_choice choice;
			ASSERT_TRUE(graphics_choice_parse(names[i], choice));
			// A null pointer means text cells. A protocol asked for by name is picked even when
			// the answers deny it; only auto looks at them.
			const pixel_protocol *picked = graphics_pick(choice, c.answers);
			EXPECT_STREQ(picked ? picked->name : "text", c.picks[i]);
		}
	}
	// A name must match whole and in lower case, with no space after it.
	for (const char *wrong : {"", "Kitty", "sixels", "auto "}) {
		graphics_choice choice;
		EXPECT_FALSE(graphics_choice_parse(wrong, choice)) << wrong;
	}
	// The names help and messages give are the ones read.
	EXPECT_EQ(graphics_choice_names(), "auto, kitty, sixel or text");
	EXPECT_EQ(graphics_auto_order(), "kitty, else sixel, else text cells");
}

}
