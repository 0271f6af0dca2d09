// The text converter: UTF-8 text in, code page 437 with CR LF line ends out,
// however the source hands over its bytes and however the reader asks for them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "text_document.h"

namespace {

// A source that gives its text at most chunk bytes a call, then fails if asked to.
struct chunked_source {
	std::string text;
	size_t chunk;
	size_t given;
	bool fail_at_end;
};

ssize_t read_chunk(void *context, uint8_t *buffer, size_t size)
{
	chunked_source &source = *(chunked_source *)context;
	size_t left = source.text.size() - source.given;
	if (left == 0 && source.fail_at_end)
		return -1;
	size_t count = std::min(std::min(left, size), source.chunk);
	memcpy(buffer, source.text.data() + source.given, count);
	source.given += count;
	return (ssize_t)count;
}

// Reads the whole converted text in blocks of block bytes; a failure shows as "<fail>".
std::string convert_all(const std::string &text, size_t chunk, size_t block, bool fail_at_end = false)
{
	chunked_source source = {text, chunk, 0, fail_at_end};
	text_document document;
	EXPECT_TRUE(text_document_open(document, "UTF-8", read_chunk, &source));
	std::string out;
	std::vector<uint8_t> buffer(block);
	for (;;) {
		ssize_t count = text_document_read(document, buffer.data(), block);
		if (count < 0) {
			out += "<fail>";
			break;
		}
		if (count == 0)
			break;
		EXPECT_LE((size_t)count, block);
		out.append((const char *)buffer.data(), (size_t)count);
	}
	text_document_close(document);
	return out;
}

struct conversion_case {
	const char *name;
	std::string text;
	std::string expected;
};

const conversion_case conversion_cases[] = {
	{"code page 437 letters", "\xC3\xA9t\xC3\xA9 \xCF\x80 \xC3\x9F", "\x82t\x82 \xE3 \xE1"},
	{"box lines and shades", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x91\xE2\x96\x88", "\xC9\xCD\xBB\xB0\xDB"},
	{"transliterated", "a\xE2\x80\x94" "b\xE2\x80\xA6", "a--b..."},
	{"no code, no transliteration", "q\xE4\xB8\xAD" "r", "q?r"},
	{"LF", "one\ntwo\n", "one\r\ntwo\r\n"},
	{"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
	{"lone CR", "one\rtwo", "one\rtwo"},
	{"CR, then LF alone", "a\r\rb\n\n", "a\r\rb\r\n\r\n"},
	{"leading byte order mark", "\xEF\xBB\xBFhi\n", "hi\r\n"},
	{"byte order mark alone", "\xEF\xBB\xBF", ""},
	{"invalid bytes", "a\xFF" "b\xC3(c", "a?b?(c"},
	{"character cut off at the end", "ab\xE2\x95", "ab??"},
	{"empty", "", ""},
	{"control codes as they are", "\t\x1A\x7F", "\t\x1A\x7F"},
};

// Every case comes out the same whether the source hands over one byte at a
// time or all at once, and whether the reader asks for one byte or a block.
TEST(TextDocument, ConvertsEveryCaseAcrossAnySplit)
{
	for (const conversion_case &c : conversion_cases) {
		for (size_t chunk : {1, 2, 3, 1 << 20}) {
			for (size_t block : {1, 2, 5, 16384}) {
				SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk) + ", block " +
					     std::to_string(block));
				EXPECT_EQ(convert_all(c.text, chunk, block), c.expected);
			}
		}
	}
}

// A document longer than the converter's buffers: every line end, and every
// character whose bytes straddle a buffer's edge, comes through whole.
TEST(TextDocument, LongTextKeepsEveryCharacterAtBufferEdges)
{
	std::string text, expected;
	for (int i = 0; i < 20000; i++) {
		text += i % 3 ? "\xE2\x94\x80\n" : "\xC3\xA9x\n";
		expected += i % 3 ? "\xC4\r\n" : "\x82x\r\n";
	}
	EXPECT_EQ(convert_all(text, 4093, 16384), expected);
	EXPECT_EQ(convert_all(text, 1 << 20, 1000), expected);
}

// The bytes served before the source fails count; the failure shows at the next read.
TEST(TextDocument, SourceFailureAfterTheBytesGiven)
{
	EXPECT_EQ(convert_all("ab\n", 1 << 20, 16384, true), "ab\r\n<fail>");
	EXPECT_EQ(convert_all("", 1, 16, true), "<fail>");
}

// Text in another character set, named as iconv names it.
TEST(TextDocument, OtherCharacterSet)
{
	chunked_source source = {"caf\xE9\n", 1 << 20, 0, false};
	text_document document;
	ASSERT_TRUE(text_document_open(document, "ISO-8859-1", read_chunk, &source));
	uint8_t buffer[16];
	ssize_t count = text_document_read(document, buffer, sizeof buffer);
	EXPECT_EQ(std::string((const char *)buffer, count > 0 ? (size_t)count : 0), "caf\x82\r\n");
	text_document_close(document);
	EXPECT_FALSE(text_document_open(document, "NO-SUCH-CHARSET", read_chunk, &source));
}

}  // namespace
