// The window's input: SDL's events taken in, the keys they give queued as the
// PC's BIOS gives them, Alt+Enter's full screen, closing the window as a
// break, and the wait for a key, during which the picture shown goes on
// blinking in real time while the emulated clock stands still.
#ifndef QUORLA_HOST_WINDOW_INPUT_H
#define QUORLA_HOST_WINDOW_INPUT_H

#include <SDL.h>
#include <stdint.h>

#include <deque>

// What the input asks of the window it serves.
class input_screen {
public:
	// The display has lost the window's dots: the next present must put all of them.
	virtual void exposed() = 0;

	// Shows the picture shown last again, now: the window was exposed or resized while the frame stands still.
	virtual void show_again() = 0;

	// Shows the picture shown last as it is at this frame, where what blinks has changed.
	virtual void show_at(uint64_t frame) = 0;

	// True while the picture shown last has something that blinks.
	virtual bool blinking() const = 0;

protected:
	~input_screen() = default;
};

// While the emulated clock stands still from frame on at since_ns, the frame
// that a real-time clock has reached at now_ns, and in how many milliseconds
// (at least 1) the picture's blink phase changes after it.
struct blink_wait {
	uint64_t frame;
	int timeout_ms;
};
blink_wait blink_wait_at(uint64_t frame, int64_t since_ns, int64_t now_ns);

class window_input {
public:
	explicit window_input(input_screen &screen) : screen(screen) {}

	// Takes the events of this window.
	void attach(SDL_Window *window) { this->window = window; }

	// Takes in every event that has come.
	void pump();

	// True when a key is queued.
	bool has_key() const { return !keys.empty(); }

	// Waits for a key and takes it, the picture standing at this frame meanwhile;
	// false when a break comes first.
	bool wait_key(uint64_t frame, uint8_t &value);

private:
	// Takes one event; true when it asks to show the picture again.
	bool handle(const SDL_Event &event);
	void on_key(const SDL_Keysym &key);
	void on_text(const char *text);
	void toggle_full_screen();

	SDL_Window *window = nullptr;
	input_screen &screen;
	std::deque<uint8_t> keys;
	bool drop_text = false;         // the text of a key already taken as a command or Alt key
	bool own_full_screen = false;   // covering the display by itself, where no window manager does it
	SDL_Rect windowed = {};         // its place before that
};

#endif
