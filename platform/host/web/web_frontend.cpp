#include "web_frontend.h"

#include <emscripten.h>
#include <stdlib.h>

#include "machine.h"
#include "picture.h"
#include "refresh_pacing.h"
#include "vga.h"
#include "web_canvas.h"
#include "web_font.h"
#include "web_keys.h"
#include "web_page.h"

namespace {

int64_t ms_to_ns(double ms)
{
	return (int64_t)(ms * 1e6);
}

class web_screen : public frontend {
public:
	bool open() override
	{
		paced_hidden = -1;
		return true;
	}

	// Waits for the animation frame the pacing rule gives this frame, and draws
	// it then. While the page is hidden nothing is drawn and the frames keep the
	// VGA's own time: the browser wakes a hidden page's timers seldom, so the
	// frames due meanwhile follow at once when it does.
	void retrace(const vga_adapter &vga, const run_status &status) override
	{
		for (;;) {
			double now = page_now();
			bool hidden = now < 0;
			int64_t now_ns = ms_to_ns(hidden ? -now : now);
			if ((int)hidden != paced_hidden) {
				// Shown again, or hidden: pace afresh.
				if (!hidden)
					pacing_start(pacing, true, page_refresh_rate());
				hidden_due = now_ns;
				paced_hidden = hidden;
			}
			if (hidden) {
				hidden_due += VGA_FRAME_NS;
				if (hidden_due > now_ns)
					page_next_frame((double)hidden_due / 1e6);
				break;
			}
			int64_t due = pacing_present_due(pacing, now_ns);
			double moment = page_next_frame((double)due / 1e6);
			if (moment < 0)
				continue;   // hidden meanwhile
			canvas_show(vga, web_font(*status.page), status.frame);
			pacing_presented(pacing, ms_to_ns(moment));
			break;
		}
		show_status(status);
	}

	void paused(const run_status &status) override { show_status(status); }

	void close(int status) override
	{
		// The screen as the run left it: the clean text screen after a roll or Esc.
		canvas_show(pc.vga, web_font(*pc.document.form.page), pc.frame + 1);
		page_run_ended(status);
	}

	key_source *keyboard() override { return page_keys(); }

	// The screen as the run left it, at frame number frame: only the cursor's
	// blink changes it then.
	void show_still(uint64_t frame) { canvas_show(pc.vga, web_font(*pc.document.form.page), frame); }

private:
	static void show_status(const run_status &status)
	{
		page_status(status.document_name, (double)status.bytes_read,
			    status.size_known ? (double)status.document_size : -1, (double)status.bytes_shown,
			    status.scroll_step, status.paused, (int)status.page->number);
	}

	refresh_pacing pacing;
	int paced_hidden = -1;    // whether the pacing is the hidden page's; -1 before the first frame
	int64_t hidden_due = 0;   // while hidden, the moment the next frame is due
};

web_screen screen;

}

frontend *web_frontend()
{
	return &screen;
}

extern "C" {

// Draws the screen the last run left at frame number frame; gives the first
// frame after it that looks otherwise, or 0 when none ever does.
EMSCRIPTEN_KEEPALIVE double web_show_still(double frame)
{
	screen.show_still((uint64_t)frame);
	return picture_blinks(picture_source_of(pc.vga)) ? (double)picture_next_phase((uint64_t)frame) : 0;
}

// The phase of the still screen's blink at frame number frame, and the first frame after it of another.
EMSCRIPTEN_KEEPALIVE int web_still_phase(double frame)
{
	return picture_phase((uint64_t)frame);
}
EMSCRIPTEN_KEEPALIVE double web_still_next(double frame)
{
	return (double)picture_next_phase((uint64_t)frame);
}
}
