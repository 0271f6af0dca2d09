#include "graphics_screen.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "pacer.h"

// How long the terminal is given to read what was begun, before other output or at the end.
#define FINISH_MS 1000

static int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

bool graphics_screen::start(const pixel_protocol *protocol, int out, const terminal_size &size, const vga_font &font,
			    answer_source *answers, const graphics_answers &told)
{
	if (!protocol)
		return false;
	// A description of the terminal of our own, so that not blocking on it
	// leaves standard output, shared with the shell, as it is.
	const char *name = ttyname(out);
	fd = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
	if (fd < 0)
		return false;
	writer.attach(fd, true);
	canvas = protocol->canvas(told);
	this->answers = answers;
	pacing.start(answers ? answers->attributes_seen() : 0);
	this->font = font;
	if (size.width > 0 && size.height > 0 && size.columns > 0 && size.rows > 0) {
		cell_width = size.width / size.columns;
		cell_height = size.height / size.rows;
	}
	place(size);
	return true;
}

void graphics_screen::place(const terminal_size &size)
{
	terminal_size told = size;
	if ((told.width <= 0 || told.height <= 0) && cell_width > 0) {
		told.width = (int)((int64_t)cell_width * told.columns < TERMINAL_MOST_PIXELS ? cell_width * told.columns
											     : TERMINAL_MOST_PIXELS);
		told.height = (int)((int64_t)cell_height * told.rows < TERMINAL_MOST_PIXELS ? cell_height * told.rows
											    : TERMINAL_MOST_PIXELS);
	}
	area = graphics_fit(told, canvas->usable_rows(told.rows));
	unsent = true;
	rolls = -1;
	sent_line = -1;
}

// True when a frame may go out: the one before has been written, and the terminal's answers keep up.
bool graphics_screen::ready()
{
	if (!writer.ready())
		return false;
	if (!answers)
		return true;
	answers->pump();
	int64_t now = now_ms();
	pacing.seen(answers->attributes_seen(), now);
	return pacing.may_send(now);
}

void graphics_screen::show(const vga_adapter &vga, uint64_t frame)
{
	if (!canvas)
		return;
	// The picture is kept up to date every frame: whatever goes out next is the newest.
	picture_change changed = tall.update(vga, font, frame);
	if (changed == PICTURE_ROLLED && rolls >= 0)
		rolls++;
	else if (changed == PICTURE_OTHER)
		rolls = -1;
	if (changed != PICTURE_SAME)
		unsent = true;
	shown_line = picture_first_line(vga);
	if ((unsent || shown_line != sent_line) && ready())
		send(shown_line);
}

// Writes the picture at this preset row scan, whatever the terminal still has to read.
void graphics_screen::send(int line)
{
	if (area.rows == 0)
		return;
	frame_bytes.clear();
	canvas->link_trip(answers ? pacing.last_trip_ms() : -1);
	if (!canvas->frame(frame_bytes, tall.dots(), unsent ? rolls : 0, area, line))
		return;
	if (answers) {
		frame_bytes += GRAPHICS_PACE_QUERY;
		pacing.sent(now_ms());
	}
	writer.take(std::move(frame_bytes));
	unsent = false;
	rolls = 0;
	sent_line = line;
}

void graphics_screen::finish_output()
{
	if (canvas)
		writer.drain(FINISH_MS);
}

void graphics_screen::resize(const terminal_size &size)
{
	if (!canvas)
		return;
	place(size);
	if (tall.has_picture())
		send(shown_line);
}

void graphics_screen::stop()
{
	if (!canvas)
		return;
	// A frame cut short would leave the terminal reading the rest of the screen as its image.
	writer.drain(FINISH_MS);
	frame_bytes.clear();
	canvas->forget(frame_bytes);
	writer.take(std::move(frame_bytes));
	// An answer still to come would reach the shell after the run, and be echoed there.
	if (writer.drain(FINISH_MS) && answers)
		answers->wait_for_attributes(pacing.sent_total(), FINISH_MS);
	close(fd);
	fd = -1;
	canvas.reset();
}
