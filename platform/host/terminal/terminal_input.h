// A terminal's input: the bytes read as they come, decoded into PC keys and
// queued for the reader. The terminal's own answers (late or cut answers to
// a query among them) never become keys; answers to the device attributes
// query are counted, which paces the picture in pixels.
#ifndef QUORLA_HOST_TERMINAL_INPUT_H
#define QUORLA_HOST_TERMINAL_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include "answer_pacing.h"
#include "keys.h"
#include "terminal_keys.h"

// How long a terminal's answer cut short is waited for: its rest, coming
// later, is passed over too, however long the answer. Only this silence
// ends an answer that never comes to its terminator.
#define TERMINAL_ANSWER_MS 1000

class terminal_input : public key_source, public answer_source {
public:
	// Reads from fd (the terminal, set to pass bytes as they come); -1 reads nothing.
	void attach(int fd)
	{
		this->fd = fd;
		closed = fd < 0;
	}

	// Takes bytes that came before any still to be read (those the probe read that were no answer).
	void hand_back(const uint8_t *bytes, size_t length, int64_t now_ms);

	// Reads what the terminal has sent, without waiting, and decodes it.
	void pump() override;

	// Decodes bytes as if they had come now (now_ms of the monotonic clock): the whole
	// input but for reading, so that tests can feed it bytes in pieces and in time.
	void take(const uint8_t *bytes, size_t length, int64_t now_ms);
	void decode(int64_t now_ms);

	// The next key decoded, if any.
	bool next_key(uint8_t &value);

	// Device attributes answers decoded so far.
	unsigned long attributes_seen() const override { return attributes; }

	// Reads until count answers have been decoded, for at most limit_ms; true when they have.
	bool wait_for_attributes(unsigned long count, int limit_ms) override;

	// True once the terminal has gone: no byte can come any more.
	bool gone() const { return closed; }

	// Called while read() waits, so that the screen can follow a resize meanwhile.
	void while_waiting(void (*call)(void *), void *data)
	{
		waiting_call = call;
		waiting_data = data;
	}

	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

private:
	void arrived(int64_t now_ms);
	void push_key(uint8_t value);
	size_t pass_string(size_t start, bool complete);
	size_t pass_csi(size_t start);

	int fd = -1;
	bool closed = true;
	uint8_t pending[64];   // bytes that may still become part of an escape sequence
	size_t pending_length = 0;
	int64_t pending_since = 0;              // when the last byte came in
	terminal_open open = TERMINAL_CLOSED;   // an answer cut short, whose rest is passed over
	bool open_private = false;              // that answer is a private control sequence (CSI ? ...)
	bool string_escape = false;             // the string's last byte passed over was ESC
	size_t open_length = 0;                 // bytes of it passed over so far
	unsigned long attributes = 0;
	uint8_t keys[256];   // PC key values waiting for the reader, a ring
	unsigned keys_head = 0, keys_count = 0;
	void (*waiting_call)(void *) = nullptr;
	void *waiting_data = nullptr;
};

#endif
