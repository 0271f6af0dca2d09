// What the page does for the emulated PC: the calls into its script
// (web_library.js). The waits among them let the page run meanwhile: the
// reader's stack is set aside until they end (Asyncify).
#ifndef QUORLA_WEB_PAGE_H
#define QUORLA_WEB_PAGE_H

#include <stdint.h>

extern "C" {

// The page's clock, in milliseconds: the time base of its animation frames.
double page_now();

// Waits for the first animation frame at or after the moment due (ms), or while
// the page is hidden for that moment itself; gives the frame's moment, negated
// when the page is hidden.
double page_next_frame(double due);

// The display's refresh rate in whole hertz, as the animation frames show it;
// 0 until enough of them have been seen to tell.
int page_refresh_rate();

// Shows lines first to first + 399 of a tall picture of 720-dot lines of red,
// green, blue and alpha bytes on the canvas, as emulated frame number frame;
// dots null: of the tall picture shown last. Only its lines from changed_from
// to before changed_to differ from the one shown last.
void page_show_picture(const uint8_t *dots, int first, double frame, int changed_from, int changed_to);

// Tells the page how the run stands, for its status line: the document's name,
// the bytes read, its size (negative when not known), the bytes shown, the scroll
// step (0 before the roll starts), whether it is paused and the code page the PC holds.
void page_status(const char *name, double read, double size, double shown, int scroll_step, int paused, int code_page);

// The run has ended with this status: the clean screen is shown.
void page_run_ended(int status);

// True when a key the page has queued can be read now.
bool page_key_ready();

// Waits for the next key the page queues: its value, or -1 when a break is asked for instead.
int page_next_key();

// Serves the page's document at path, reading from it as the reader reads;
// false when the page has none, and then nothing is served there.
bool page_mount_document(const char *path);
}

#endif
