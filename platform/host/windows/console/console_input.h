// The console's keyboard: its input events read as they come, the key
// presses queued as the PC's BIOS gives them, and the wait for a key, which
// a keyboard break ends.
#ifndef QUORLA_HOST_CONSOLE_INPUT_H
#define QUORLA_HOST_CONSOLE_INPUT_H

#include <windows.h>
#include <stdint.h>

#include <deque>

#include "code_page.h"
#include "keys.h"

class console_input : public key_source {
public:
	// Reads the console input behind handle; on_resize, when set, is called
	// when the console's window changes its size.
	void attach(HANDLE handle, void (*on_resize)(void *) = nullptr, void *data = nullptr)
	{
		input = handle;
		resize_call = on_resize;
		resize_data = data;
	}

	// Characters typed from now on are taken as codes of this code page.
	void use_page(const code_page &page) { this->page = &page; }

	// Takes in every event that has come, without waiting.
	void pump();

	// Takes one event as if it had come: the whole input but for reading, for the tests.
	void take(const INPUT_RECORD &record);

	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

private:
	HANDLE input = nullptr;
	const code_page *page = nullptr;   // null: code page 437's
	std::deque<uint8_t> keys;
	void (*resize_call)(void *) = nullptr;
	void *resize_data = nullptr;
};

#endif
