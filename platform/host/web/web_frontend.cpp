#include "web_frontend.h"

#include "machine.h"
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
	// it then; while the page is hidden the clock goes on by the timer and
	// nothing is drawn.
	void retrace(const vga_adapter &vga, const run_status &status) override
	{
		for (;;) {
			double now = page_now();
			bool hidden = now < 0;
			if (hidden)
				now = -now;
			if ((int)hidden != paced_hidden) {
				// Shown again, or hidden: pace afresh, by the refresh while it can be seen.
				pacing_start(pacing, !hidden, hidden ? 0 : page_refresh_rate());
				paced_hidden = hidden;
			}
			int64_t due = pacing_present_due(pacing, ms_to_ns(now));
			double moment = page_next_frame((double)due / 1e6);
			bool hidden_then = moment < 0;
			if (hidden_then != hidden)
				continue;
			if (!hidden_then)
				canvas_show(vga, web_font(), status.frame);
			pacing_presented(pacing, ms_to_ns(hidden_then ? -moment : moment));
			break;
		}
		show_status(status);
	}

	void paused(const run_status &status) override { show_status(status); }

	void close(int status) override
	{
		// The screen as the run left it: the clean text screen after a roll or Esc.
		canvas_show(pc.vga, web_font(), pc.frame + 1);
		page_run_ended(status);
	}

	key_source *keyboard() override { return page_keys(); }

private:
	static void show_status(const run_status &status)
	{
		page_status(status.document_name, (double)status.bytes_read, status.size_known ? (double)status.document_size : -1,
			    (double)status.bytes_shown, status.roll_step, status.paused);
	}

	refresh_pacing pacing;
	int paced_hidden = -1;
};

}

frontend *web_frontend()
{
	static web_screen screen;
	return &screen;
}
