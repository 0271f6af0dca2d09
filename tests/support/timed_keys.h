// Keys that arrive at given frames, for runs of the reader in virtual time:
// a key point takes a key once its frame has come; a wait takes the next key
// whatever its frame, since virtual time stands still in a pause.
#ifndef QUORLA_TESTS_TIMED_KEYS_H
#define QUORLA_TESTS_TIMED_KEYS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "keys.h"

struct timed_key {
	uint64_t frame;   // the key can be read from this frame on
	uint8_t value;
};

class timed_keys : public key_source {
public:
	explicit timed_keys(const std::vector<timed_key> &keys) : keys(keys) {}

	bool ready(uint64_t frame) override
	{
		key_points.push_back(frame);
		return next < keys.size() && keys[next].frame <= frame;
	}

	bool read(uint64_t, uint8_t &value) override
	{
		if (next == keys.size())
			return false;
		value = keys[next++].value;
		return true;
	}

	// The keys read so far, in order.
	std::vector<uint8_t> taken() const
	{
		std::vector<uint8_t> values;
		for (size_t i = 0; i < next; i++)
			values.push_back(keys[i].value);
		return values;
	}

	std::vector<uint64_t> key_points;   // the frame of each key point, one a row cycle

private:
	std::vector<timed_key> keys;
	size_t next = 0;
};

#endif
