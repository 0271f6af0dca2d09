// The terminal's input as bytes come in pieces and in time: keys, Esc alone,
// and the terminal's own answers, late, split or long, which are never keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal_input.h"

namespace {

struct piece {
	int64_t ms;   // when it comes, from the start
	std::string bytes;
};

struct input_case {
	const char *name;
	std::vector<piece> pieces;
	std::vector<uint8_t> keys;   // once every piece has come and 60 ms more have passed
	unsigned long attributes;
};

const std::string long_body(2000, 'A');

const input_case input_cases[] = {
	{"keys as typed", {{0, "+-"}, {100, "\x1b[A"}}, {0x2B, 0x2D, 0, 0x48}, 0},
	{"Esc alone once 50 ms pass", {{0, "\x1b"}}, {0x1B}, 0},
	{"an arrow split within the wait", {{0, "\x1b["}, {10, "A"}}, {0, 0x48}, 0},
	{"kitty answer split by 200 ms", {{0, "\x1b_Gi=31;"}, {200, "OK\x1b\\"}, {210, "+"}}, {0x2B}, 0},
	{"kitty answer split in its terminator", {{0, "\x1b_Gi=31;OK\x1b"}, {200, "\\+"}}, {0x2B}, 0},
	{"late answer of 100 bytes", {{0, "\x1b_Gi=31;EINVAL:" + std::string(85, 'x') + "\x1b\\-"}}, {0x2D}, 0},
	{"late answer of 2000 bytes in pieces",
	 {{0, "\x1b_G"}, {5, long_body.substr(0, 1000)}, {300, long_body.substr(1000)}, {310, "\x1b\\q"}},
	 {0x71},
	 0},
	{"device attributes split", {{0, "\x1b[?62;"}, {100, "22c"}}, {}, 1},
	{"device attributes split after the bracket", {{0, "\x1b["}, {100, "?62;22c-"}}, {0x2D}, 1},
	{"text area answer split", {{0, "\x1b[4;4"}, {100, "00;800t+"}}, {0x2B}, 0},
	{"a colour answer ended by BEL", {{0, "\x1b]11;rgb:0000/0000/0000"}, {300, "\x07z"}}, {0x7A}, 0},
	{"answers counted among keys", {{0, "\x1b[?62;22c+\x1b[?62;22c"}}, {0x2B}, 2},
	{"an answer whose rest never comes: keys again after a while",
	 {{0, "\x1b_G"}, {TERMINAL_ANSWER_MS + 100, "ab"}},
	 {0x61, 0x62},
	 0},
};

void PrintTo(const input_case &c, std::ostream *os)
{
	*os << c.name;
}

class TerminalInput : public ::testing::TestWithParam<input_case> {};

TEST_P(TerminalInput, KeysAndAnswers)
{
	const input_case &c = GetParam();
	terminal_input input;
	int64_t last = 0;
	for (const piece &p : c.pieces) {
		input.decode(p.ms);
		input.take((const uint8_t *)p.bytes.data(), p.bytes.size(), p.ms);
		last = p.ms;
	}
	input.decode(last + TERMINAL_ESCAPE_MS + 10);
	std::vector<uint8_t> keys;
	uint8_t value;
	while (input.next_key(value))
		keys.push_back(value);
	EXPECT_EQ(keys, c.keys);
	EXPECT_EQ(input.attributes_seen(), c.attributes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalInput, ::testing::ValuesIn(input_cases),
			 [](const ::testing::TestParamInfo<input_case> &info) {
				 std::string name;
				 for (const char *p = info.param.name; *p; p++)
					 name += isalnum((unsigned char)*p) ? *p : '_';
				 return name;
			 });

// Answers far longer than any the probe asks for, as a hostile terminal may
// send, are passed over to their terminator however long, arriving in
// pieces; only what follows is keys.
TEST(TerminalInputLong, AnAnswerOfAnyLengthIsPassedOverToItsEnd)
{
	const size_t length = 70000;
	std::string digits;
	while (digits.size() < length)
		digits += "4;";
	const struct {
		const char *name;
		std::string bytes;
		unsigned long attributes;
	} cases[] = {
		{"a device control string", "\x1bP>|" + std::string(length, 'N') + "\x1b\\", 0},
		{"device attributes", "\x1b[?" + digits + "4c", 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		terminal_input input;
		std::string bytes = c.bytes + "+";
		// In pieces 10 ms apart, as a pseudo-terminal hands them over.
		int64_t now = 0;
		for (size_t at = 0; at < bytes.size(); at += 4096, now += 10) {
			input.decode(now);
			input.take((const uint8_t *)bytes.data() + at, std::min<size_t>(4096, bytes.size() - at), now);
		}
		input.decode(now + TERMINAL_ESCAPE_MS + 10);
		std::vector<uint8_t> keys;
		uint8_t value;
		while (input.next_key(value))
			keys.push_back(value);
		EXPECT_EQ(keys, std::vector<uint8_t>{0x2B});
		EXPECT_EQ(input.attributes_seen(), c.attributes);
	}
}

}
