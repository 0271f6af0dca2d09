// Text into a code page: the bytes of a text's character set decoded into
// characters, and each character put in a code page as the one conversion
// does it, the same on every target (the code page's own table, then glibc's
// transliteration from the tables made at build time, then '?'). UTF-8 is
// read by a decoder of quorla's own everywhere; what reads other character
// sets sits behind this header in one of three implementations, and each
// program links the one its target has: glibc's iconv on Linux
// (charset_iconv), Windows's code pages on Windows, with the ANSI code page as
// the locale's (charset_ansi, in windows/), UTF-8 alone on the web page, which
// has no iconv (charset_builtin).
#ifndef QUORLA_CHARSET_CONVERSION_H
#define QUORLA_CHARSET_CONVERSION_H

#include <stddef.h>
#include <stdint.h>

#include "code_page.h"

// The most bytes one character becomes in a code page.
#define CODE_PAGE_ENCODED_MAX 16

// Reads one character set into characters.
struct text_decoder;

// Where a decoding stopped.
enum decode_stop {
	DECODE_ALL,          // every byte given was taken
	DECODE_FULL,         // the room for characters is full
	DECODE_INVALID,      // the bytes at in start no character of the set
	DECODE_INCOMPLETE,   // the bytes at in end inside a character that more bytes may finish
};

// A decoder of charset (as iconv names it; null or empty: the locale's, with
// ASCII taken as UTF-8); null, with errno set, when it cannot be had (EINVAL: no
// such character set).
text_decoder *text_decoder_open(const char *charset);

// Decodes the bytes at in into characters at out, moving in and out past what
// was taken and given.
decode_stop text_decoder_decode(text_decoder &decoder, const uint8_t *&in, size_t &in_left, uint32_t *&out,
				size_t &out_left);

// The count of bytes at in, where a decoding stopped as DECODE_INVALID (or as
// DECODE_INCOMPLETE with no more bytes to come), that one '?' stands for: in
// UTF-8 the longest start of a well-formed character there, at least a byte,
// as the Unicode standard and the web's decoders count a malformed sequence;
// one byte in another character set.
size_t text_decoder_malformed(const text_decoder &decoder, const uint8_t *in, size_t in_left);

// At the end of the text: the characters the decoder still held back, into out; their count.
size_t text_decoder_flush(text_decoder &decoder, uint32_t *out, size_t out_left);

// Whether the decoder reads UTF-8, so that code_page_encode_utf8 may take the
// well-formed characters in its place.
bool text_decoder_reads_utf8(const text_decoder &decoder);

void text_decoder_close(text_decoder *decoder);

// Puts characters in one code page.
struct code_page_encoder;

// An encoder into page; null, with errno set, when it cannot be had.
code_page_encoder *code_page_encoder_open(const code_page &page);

// The bytes that show character in the encoder's code page, into bytes, and
// their count: ASCII as itself, else the code page's code for it (a code of
// printable ASCII or past it before the glyph of a control), else its
// transliteration (none at all for a character with no look of its own, such as
// a byte order mark), made up with blanks to two cells for a character two
// cells wide, else '?' for each cell it takes. With narrow, a transliteration
// that takes more cells than its character is cut to the character's cells (E
// for the EUR of a euro sign), as a line that draws boxes needs it.
size_t code_page_encode(code_page_encoder &encoder, uint32_t character, uint8_t bytes[CODE_PAGE_ENCODED_MAX],
			bool narrow = false);

// Whether code_page_encode gives the character a transliteration wider than
// it, which narrow cuts.
bool code_page_stretches(const code_page_encoder &encoder, uint32_t character);

// The count of characters put in since the encoder opened that had no glyph and became '?'.
size_t code_page_encoder_missing(const code_page_encoder &encoder);

// The count of box-drawing characters (U+2500 to U+257F) put in since the encoder opened.
size_t code_page_encoder_boxes(const code_page_encoder &encoder);

// Puts the UTF-8 at in into the encoder's code page at out, each character as
// code_page_encode puts it, moving in and out past what was taken and given;
// a character that code_page_stretches and starts before decided is put as
// narrow says. It stops where out has less room than CODE_PAGE_ENCODED_MAX, at
// the first bytes that are not a whole well-formed character (invalid, or cut
// off where the bytes end), which are the decoder's to read, and before a
// character that stretches at or past decided, whose cut is the caller's to decide.
void code_page_encode_utf8(code_page_encoder &encoder, const uint8_t *&in, size_t &in_left, uint8_t *&out,
			   size_t &out_left, const uint8_t *decided = nullptr, bool narrow = false);

void code_page_encoder_close(code_page_encoder *encoder);

#endif
