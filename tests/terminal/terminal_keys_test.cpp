// How the bytes a terminal sends become PC key values: escape sequences of
// xterm, tmux, rxvt and the Linux console, Esc alone, Alt, UTF-8, Ctrl-C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_keys.h"

namespace {

// Runs byte strings through terminal_key_decode and compares the PC key values that come out.
// decode_all calls the decoder again and again, moving on by the bytes it took, and gathers the
// values, the places of Ctrl-C and the count of bytes left over. One table holds whole keys, which
// must decode alike whether or not more bytes may come. The other holds starts of sequences, which
// must wait while more may come and be settled once none will.
struct decoded {
	std::vector<uint8_t> values;
	std::vector<size_t> breaks;   // where among the values each Ctrl-C came
	size_t left = 0;              // bytes kept back as the start of a longer sequence
};

// complete tells the decoder that no more bytes will come. For "+" and Esc with complete false,
// the first round takes one byte and gives 0x2B, the second takes none, and left is 1.
decoded decode_all(const std::string &bytes, bool complete)
{
	decoded out;
	size_t start = 0;
	while (start < bytes.size()) {
		terminal_key key;
		size_t taken =
			terminal_key_decode((const uint8_t *)bytes.data() + start, bytes.size() - start, complete, key);
		// Nothing taken means the decoder wants more bytes; going on would loop for ever on the
		// same ones.
		if (taken == 0)
			break;
		// Noted before this round's values are added, so the index says how many values came ahead
		// of the break.
		if (key.brk)
			out.breaks.push_back(out.values.size());
		// A dropped sequence has a count of zero: it adds no values, yet its bytes are still
		// passed over.
		out.values.insert(out.values.end(), key.values, key.values + key.count);
		start += taken;
	}
	out.left = bytes.size() - start;
	return out;
}

struct key_case {
	const char *name;
	std::string bytes;
	std::vector<uint8_t> values;   // the same whether more bytes may come or not
};

// Keys without a character give two values, 0 and then a code, so the up arrow is 0, 0x48. The Alt
// row is split into several literals because \x1b followed by a, 1, 9 or 0 would be read as one
// longer hex escape. In "EightBitBytesAsThemselves", 0xE9 could open a UTF-8 sequence, but the x
// after it does not continue one, so the byte stands for itself.
const key_case key_cases[] = {
	{"PrintableAsThemselves", "a+- Z~", {0x61, 0x2B, 0x2D, 0x20, 0x5A, 0x7E}},
	{"EnterTabBackspace", "\r\t\x7f\x08", {0x0D, 0x09, 0x08, 0x08}},
	{"CtrlAt", std::string(1, '\0'), {0x00, 0x03}},
	{"ArrowsNormalMode", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
	{"ArrowsApplicationMode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
	{"ArrowsWithModifiers", "\x1b[1;5A\x1b[1;2D", {0, 0x48, 0, 0x4B}},
	{"HomeAllForms", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[1;5H", {0, 0x47, 0, 0x47, 0, 0x47, 0, 0x47, 0, 0x47}},
	{"EndAllForms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0, 0x4F, 0, 0x4F, 0, 0x4F, 0, 0x4F}},
	{"PageInsertDelete", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[3;2~", {0, 0x49, 0, 0x51, 0, 0x52, 0, 0x53, 0, 0x53}},
	{"F1ToF4Ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
	{"F1ToF4Rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
	{"F1ToF4Modified", "\x1b[1;2P\x1b[1;5S", {0, 0x3B, 0, 0x3E}},
	{"F1ToF5LinuxConsole", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
	{"F5ToF12",
	 "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
	 {0, 0x3F, 0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44, 0, 0x85, 0, 0x86}},
	{"AltLettersAndDigits",
	 "\x1b"
	 "a\x1bZ\x1b"
	 "1\x1b"
	 "9\x1b"
	 "0",
	 {0, 0x1E, 0, 0x2C, 0, 0x78, 0, 0x80, 0, 0x81}},
	{"EscBeforeOtherBytesIsEsc", "\x1b \x1b+", {0x1B, 0x20, 0x1B, 0x2B}},
	{"UnknownSequencesDropped", "\x1b[200~\x1b[<0;3;4M\x1b[I\x1b[99~\x1b[Zx", {0x78}},
	{"KeysRunTogether", "\x1b[A+\x1bOB-", {0, 0x48, 0x2B, 0, 0x50, 0x2D}},
	{"Utf8AsCodePage437", "\xc3\xa9\xe2\x96\x91\xe2\x95\x94\xc2\xb0", {0x82, 0xB0, 0xC9, 0xF8}},
	{"Utf8WithoutAGlyphDropped", "\xe2\x82\xac!", {0x21}},
	{"EightBitBytesAsThemselves", "\xe9x\x82", {0xE9, 0x78, 0x82}},
	{"ControlByteCutsASequence", "\x1b[1\rz", {0x0D, 0x7A}},
	{"TerminalAnswersAreNoKeys", "\x1b_Gi=31;OK\x1b\\+\x1b[?62;4c\x1b[4;400;720t-", {0x2B, 0x2D}},
};

// GoogleTest finds this by argument type and prints the row's name in place of its raw contents.
void PrintTo(const key_case &c, std::ostream *os)
{
	*os << c.name;
}

class TerminalKeys : public ::testing::TestWithParam<key_case> {};

TEST_P(TerminalKeys, PcValues)
{
	const key_case &c = GetParam();
	for (bool complete : {false, true}) {
		SCOPED_TRACE(complete ? "complete" : "more may come");
		decoded out = decode_all(c.bytes, complete);
		EXPECT_EQ(out.values, c.values);
		// Each row ends on a whole key, so nothing may be held back even while more bytes may
		// come.
		EXPECT_EQ(out.left, 0u);
		EXPECT_TRUE(out.breaks.empty());
	}
}

// The row's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalKeys, ::testing::ValuesIn(key_cases),
			 [](const ::testing::TestParamInfo<key_case> &info) { return std::string(info.param.name); });

struct prefix_case {
	const char *name;
	std::string bytes;
	std::vector<uint8_t> values;   // once no more bytes came in time
};

// Bytes that may still grow into a longer sequence wait while more may come.
const prefix_case prefix_cases[] = {
	{"LoneEsc", "\x1b", {0x1B}},
	{"EscBracketOpensASequence", "\x1b[", {}},
	{"EscOIsAltO", "\x1bO", {0, 0x18}},
	{"BrokenOffSequenceDropped", "\x1b[1;5", {}},
	{"BrokenOffConsoleKeyDropped", "\x1b[[", {}},
	{"BrokenOffUtf8AsItsByte", "\xe2\x96", {0xE2, 0x96}},
	{"PrintableThenLoneEsc", "+\x1b", {0x2B, 0x1B}},
	{"UnendedAnswerIsNoKey", "\x1b_G", {}},
	{"UnendedStringsAreNoKeys", "\x1bP1$r0m\x1b]11;rgb:0/0", {}},
};

void PrintTo(const prefix_case &c, std::ostream *os)
{
	*os << c.name;
}

class TerminalKeyPrefixes : public ::testing::TestWithParam<prefix_case> {};

TEST_P(TerminalKeyPrefixes, WaitThenDecide)
{
	const prefix_case &c = GetParam();
	decoded waiting = decode_all(c.bytes, false);
	EXPECT_GT(waiting.left, 0u);
	// While more may come, only a start of the final keys has been given.
	ASSERT_LE(waiting.values.size(), c.values.size());
	// std::equal goes by the length of the first range, so the size check above keeps it from
	// reading past the end of c.values.
	EXPECT_TRUE(std::equal(waiting.values.begin(), waiting.values.end(), c.values.begin()));
	// Decodes again from the first byte. Rows with no values expect the broken-off bytes to be
	// taken and dropped, so nothing may be left.
	decoded done = decode_all(c.bytes, true);
	EXPECT_EQ(done.values, c.values);
	EXPECT_EQ(done.left, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalKeyPrefixes, ::testing::ValuesIn(prefix_cases),
			 [](const ::testing::TestParamInfo<prefix_case> &info) {
				 return std::string(info.param.name);
			 });

TEST(TerminalKeyBreak, CtrlCIsABreakBetweenKeys)
{
	// Split because "\x03b" would be read as the single byte 0x3B.
	decoded out = decode_all(
		"a\x03"
		"b",
		false);
	EXPECT_EQ(out.values, (std::vector<uint8_t>{0x61, 0x62}));
	// The break comes after one value, the a, and adds no 0x03 to the values themselves.
	EXPECT_EQ(out.breaks, (std::vector<size_t>{1}));
}

}
