/*
 * Draws the bar over itself on one line: each redraw returns to the line's start and erases what a
 * longer one left behind.
 */
#include "record_progress.h"

#include "clock.h"
#include "quote.h"
#include "vga.h"

#define PROGRESS_WIDTH 24
#define PROGRESS_INTERVAL 0.2   // seconds between redraws

static double now_seconds()
{
	return (double)monotonic_ns() * 1e-9;
}

record_progress::record_progress(FILE *terminal, const char *path) : terminal(terminal), name(quote_name(path))
{
	start = shown = now_seconds();
}

void record_progress::frame(uint64_t frames, uint64_t document_read, uint64_t document_size)
{
	// The clock is read only every so many frames: the frames are far quicker than its redraws.
	if (frames % 16 != 0)
		return;
	double now = now_seconds();
	if (now - shown < PROGRESS_INTERVAL)
		return;
	shown = now;
	// Recorded seconds over elapsed ones: at 70.086 Hz, 1402 frames in 2 s are about 20 s of
	// picture, 10x. The interval test above keeps the divisor from being zero.
	double speed = (double)frames / VGA_FRAME_RATE / (now - start);
	char bar[PROGRESS_WIDTH + 1];
	if (document_size > 0) {
		// Capped at 1 so that filled stays within the bar; half the document read fills 12 of 24.
		double share = document_read >= document_size ? 1.0 : (double)document_read / (double)document_size;
		int filled = (int)(share * PROGRESS_WIDTH);
		for (int i = 0; i < PROGRESS_WIDTH; i++)
			bar[i] = i < filled ? '#' : '.';
		bar[PROGRESS_WIDTH] = 0;
		fprintf(terminal, "\rquorla: %s [%s] %3d%% read, %llu frames, %.1fx real time\033[K", name.c_str(), bar,
			(int)(share * 100), (unsigned long long)frames, speed);
	} else {
		fprintf(terminal, "\rquorla: %s %llu frames, %.1fx real time\033[K", name.c_str(),
			(unsigned long long)frames, speed);
	}
	fflush(terminal);
}

void record_progress::end()
{
	// shown passes start only when a bar was drawn, so a short run erases nothing.
	if (shown > start) {
		fputs("\r\033[K", terminal);
		fflush(terminal);
	}
}
