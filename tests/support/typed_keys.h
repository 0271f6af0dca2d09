// Keys typed before a run, all waiting from its start as in a keyboard buffer:
// a key point takes the next one; once they are used up no key can come, and a
// pause waiting for one ends the run as a break.
#ifndef QUORLA_TESTS_TYPED_KEYS_H
#define QUORLA_TESTS_TYPED_KEYS_H

#include <stdint.h>

#include <string>

#include "keys.h"

class typed_keys : public key_source {
public:
	explicit typed_keys(const std::string &keys) : keys(keys) {}
	bool ready(uint64_t) override { return next < keys.size(); }
	bool read(uint64_t, uint8_t &value) override
	{
		if (next == keys.size())
			return false;
		value = (uint8_t)keys[next++];
		return true;
	}

private:
	std::string keys;
	size_t next = 0;
};

#endif
