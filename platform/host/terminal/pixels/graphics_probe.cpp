#include "graphics_probe.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "clock.h"

#define KITTY_QUERY "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\"

const char graphics_queries[] = KITTY_QUERY
	"\033[14t"
	"\033[16t"
	"\033[>0q"
	"\033[c";

const size_t graphics_kitty_query_length = sizeof KITTY_QUERY - 1;

bool graphics_multiplexed(const char *tmux, const char *sty, const char *term)
{
	if ((tmux && *tmux) || (sty && *sty))
		return true;
	return term && (strncmp(term, "tmux", 4) == 0 || strncmp(term, "screen", 6) == 0);
}

namespace {

const uint8_t ESC = 0x1B;

// Reads the parameters of a control sequence from p up to its final byte:
// numbers separated by ';', at most max of them; returns how many there were.
int parameters(const uint8_t *p, const uint8_t *end, int *values, int max)
{
	int count = 0;
	long value = -1;
	for (; p < end; p++) {
		if (*p >= '0' && *p <= '9') {
			value = (value < 0 ? 0 : value) * 10 + (*p - '0');
			if (value > 1000000)
				value = 1000000;
		} else if (*p == ';' || *p == ':') {
			if (count < max)
				values[count] = value < 0 ? 0 : (int)value;
			count++;
			value = -1;
		}
	}
	if (count < max)
		values[count] = value < 0 ? 0 : (int)value;
	return count + 1;
}

// Takes the answer to the kitty query: the keys before ';' name image 31, the message after it is OK.
void kitty_answer(const uint8_t *body, const uint8_t *end, graphics_answers &answers)
{
	const uint8_t *semicolon = (const uint8_t *)memchr(body, ';', (size_t)(end - body));
	if (!semicolon)
		return;
	bool ours = false;
	for (const uint8_t *key = body; key < semicolon;) {
		const uint8_t *comma = (const uint8_t *)memchr(key, ',', (size_t)(semicolon - key));
		const uint8_t *stop = comma ? comma : semicolon;
		if (stop - key == 4 && memcmp(key, "i=31", 4) == 0)
			ours = true;
		key = stop + 1;
	}
	if (ours && end - semicolon >= 3 && memcmp(semicolon + 1, "OK", 2) == 0)
		answers.kitty = true;
}

// Takes the terminal's name and version. Terminals differ on what fills an
// opaque sixel image: xterm fills it with register 0, others with the text
// background or their own, so only xterm's is counted on.
void name_answer(const uint8_t *body, const uint8_t *end, graphics_answers &answers)
{
	static const char xterm[] = ">|XTerm(";
	size_t length = sizeof xterm - 1;
	if ((size_t)(end - body) >= length && memcmp(body, xterm, length) == 0)
		answers.sixel_fill = true;
}

// Takes one control sequence: its private marker (or 0), its parameters and final byte.
void csi_answer(uint8_t marker, const uint8_t *params, const uint8_t *end, uint8_t final, graphics_answers &answers)
{
	int values[32];
	int count = parameters(params, end, values, 32);
	if (count > 32)
		count = 32;
	if (final == 'c' && marker == '?') {
		answers.attributes = true;
		for (int i = 1; i < count; i++) {
			if (values[i] == 4)
				answers.sixel = true;
		}
	} else if (final == 't' && marker == 0 && count == 3 && values[1] > 0 && values[2] > 0) {
		if (values[0] == 4) {
			answers.area_height = values[1];
			answers.area_width = values[2];
		} else if (values[0] == 6) {
			answers.cell_height = values[1];
			answers.cell_width = values[2];
		}
	}
}

}

graphics_answers graphics_parse_answers(const uint8_t *bytes, size_t length, std::string *typed)
{
	graphics_answers answers;
	const uint8_t *p = bytes, *end = bytes + length;
	// Bytes from kept on are no answer, up to p.
	const uint8_t *kept = p;
	auto keep_to = [&](const uint8_t *to) {
		if (typed && to > kept)
			typed->append((const char *)kept, (size_t)(to - kept));
	};
	while (p < end) {
		if (*p != ESC || end - p < 2) {
			p++;
			continue;
		}
		if (p[1] == '_' || p[1] == 'P') {
			// An application program command or a device control string runs to the string terminator.
			const uint8_t *body = p + 2, *q = body;
			while (q + 1 < end && !(q[0] == ESC && q[1] == '\\'))
				q++;
			if (q + 1 >= end)
				break;   // cut short: nothing after it can be read as an answer
			if (p[1] == '_' && q > body && body[0] == 'G')
				kitty_answer(body + 1, q, answers);
			else if (p[1] == 'P')
				name_answer(body, q, answers);
			keep_to(p);
			p = kept = q + 2;
		} else if (p[1] == '[') {
			const uint8_t *q = p + 2;
			uint8_t marker = 0;
			if (q < end && *q >= '<' && *q <= '?')
				marker = *q++;
			const uint8_t *params = q;
			while (q < end && *q >= 0x20 && *q <= 0x3F)
				q++;
			if (q >= end)
				break;
			bool answer = false;
			if (*q >= 0x40 && *q <= 0x7E) {
				csi_answer(marker, params, q, *q, answers);
				// A key is never a private sequence, nor one that ends in t.
				answer = marker != 0 || *q == 't';
			}
			if (answer) {
				keep_to(p);
				kept = q + 1;
			}
			p = q + 1;
		} else {
			p++;
		}
	}
	keep_to(end);
	return answers;
}

namespace {

// The value held to 0 ... most.
int64_t held(int64_t value, int64_t most)
{
	return value < 0 ? 0 : value > most ? most : value;
}

}

terminal_size graphics_size(int columns, int rows, int x_pixels, int y_pixels, const graphics_answers &answers)
{
	terminal_size size;
	size.columns = (int)held(columns, TERMINAL_MOST_CELLS);
	size.rows = (int)held(rows, TERMINAL_MOST_CELLS);
	int64_t width = 0, height = 0;
	if (x_pixels > 0 && y_pixels > 0) {
		width = x_pixels;
		height = y_pixels;
	} else if (answers.area_width > 0 && answers.area_height > 0) {
		width = answers.area_width;
		height = answers.area_height;
	} else if (answers.cell_width > 0 && answers.cell_height > 0) {
		width = (int64_t)answers.cell_width * size.columns;
		height = (int64_t)answers.cell_height * size.rows;
	}
	size.width = (int)held(width, TERMINAL_MOST_PIXELS);
	size.height = (int)held(height, TERMINAL_MOST_PIXELS);
	return size;
}

static int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

graphics_answers graphics_probe(int in, int out, int limit_ms, std::string *typed, bool ask_kitty)
{
	size_t skipped = ask_kitty ? 0 : graphics_kitty_query_length;
	size_t left = sizeof graphics_queries - 1 - skipped;
	const char *next = graphics_queries + skipped;
	while (left > 0) {
		ssize_t put = write(out, next, left);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return graphics_answers();
		next += put;
		left -= (size_t)put;
	}

	uint8_t bytes[1024];
	size_t length = 0;
	graphics_answers answers;
	int64_t until = now_ms() + limit_ms;
	while (!answers.attributes && length < sizeof bytes) {
		int64_t wait = until - now_ms();
		if (wait <= 0)
			break;
		struct pollfd want = {in, POLLIN, 0};
		int ready = poll(&want, 1, (int)wait);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			break;
		ssize_t got = read(in, bytes + length, sizeof bytes - length);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			continue;
		if (got <= 0)
			break;
		length += (size_t)got;
		answers = graphics_parse_answers(bytes, length);
	}
	if (typed)
		graphics_parse_answers(bytes, length, typed);
	return answers;
}
