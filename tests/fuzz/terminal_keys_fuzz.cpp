// The bytes a terminal sends are decoded in whatever pieces read() gives
// them: every byte stream must decode into keys that each take at least one
// byte and no more than there are, and a key decoded from the first part of
// a sequence must be the same key when the rest has come in.
#include <stdint.h>
#include <stdlib.h>

#include "terminal_keys.h"

namespace {

// How far back a shorter read is tried against the whole: past every sequence the decoder knows.
const size_t LONGEST_TRIED = 64;

bool same_key(const terminal_key &a, const terminal_key &b)
{
	if (a.count != b.count || a.brk != b.brk)
		return false;
	for (uint8_t i = 0; i < a.count; i++) {
		if (a.values[i] != b.values[i])
			return false;
	}
	return true;
}

void check_shape(const terminal_key &key)
{
	if (key.count > 2 || (key.brk && key.count != 0))
		abort();
	// Two values are an extended key: 0, then a scan code that is never 0.
	if (key.count == 2 && (key.values[0] != 0 || key.values[1] == 0))
		abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	size_t pos = 0;
	while (pos < size) {
		const uint8_t *bytes = data + pos;
		size_t length = size - pos;
		terminal_key key;
		size_t taken = terminal_key_decode(bytes, length, false, key);
		if (taken == 0) {
			// Nothing more came in time.
			taken = terminal_key_decode(bytes, length, true, key);
			if (taken == 0)
				abort();
		}
		if (taken > length)
			abort();
		check_shape(key);

		// The same key from any shorter read that already decides it.
		for (size_t part = 1; part < length && part <= LONGEST_TRIED; part++) {
			terminal_key early;
			size_t early_taken = terminal_key_decode(bytes, part, false, early);
			if (early_taken != 0 && (early_taken != taken || !same_key(early, key)))
				abort();
		}
		pos += taken;
	}
	return 0;
}
