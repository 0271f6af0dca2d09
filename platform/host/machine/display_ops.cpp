// The display operations of the reader on the emulated adapter and clock.
#include "exit_status.h"
#include "display.h"

#include <string.h>

#include "cell_runs.h"
#include "machine.h"
#include "trace.h"
#include "vga.h"

void set_text_mode()
{
	adapter_set_mode(pc.vga, 0x03);
	pc.cells_changed = true;
	trace_event(pc.frame, "mode 03");
	if (!pc.screen_open) {
		// A frontend that cannot show the screen has said why: the run ends with the settings' status.
		if (!pc.screen->open())
			machine_break(EXIT_SETTINGS);
		pc.screen_open = true;
	}
}

uint16_t put_text_run(uint16_t first, const uint8_t *text, uint16_t count, uint8_t attribute)
{
	pc.cells_changed = true;
	if (first >= DISPLAY_CELLS)
		return (uint16_t)store_text_run(nullptr, text, count, 0, 0);
	return (uint16_t)store_text_run(&pc.vga.cells[first], text, count, DISPLAY_CELLS - first,
					(uint16_t)(attribute << 8));
}

void fill_cells(uint16_t first, uint16_t count, uint16_t value)
{
	pc.cells_changed = true;
	if (first < DISPLAY_CELLS)
		store_fill(&pc.vga.cells[first], count < DISPLAY_CELLS - first ? count : DISPLAY_CELLS - first, value);
}

void move_cells(uint16_t dest, uint16_t src, uint16_t count)
{
	uint16_t last = dest > src ? dest : src;
	if (last >= DISPLAY_CELLS)
		return;
	if (count > DISPLAY_CELLS - last)
		count = (uint16_t)(DISPLAY_CELLS - last);
	pc.cells_changed = true;
	if (dest <= src) {
		// Ascending, cell by cell, as rep movsw does; memmove is the same whenever dest is below src.
		memmove(&pc.vga.cells[dest], &pc.vga.cells[src], count * sizeof pc.vga.cells[0]);
	} else {
		// Upwards over itself an ascending copy repeats the cells it has just written, as on the PC.
		for (uint16_t i = 0; i < count; i++)
			pc.vga.cells[dest + i] = pc.vga.cells[src + i];
	}
}

void crtc_write(uint8_t index, uint8_t value)
{
	adapter_out(pc.vga, PORT_CRTC_INDEX, index);
	adapter_out(pc.vga, PORT_CRTC_DATA, value);
	if (index == CRTC_PRESET_ROW_SCAN) {
		// A row of the roll rises from 0 in equal steps, so the first write after a 0 is
		// the step; a 0 again at once is a whole row in one step.
		if (pc.preset_row_scan == 0)
			pc.scroll_step = value ? value : VGA_ROW_SCANS;
		pc.preset_row_scan = value;
	}
	if (tracing())   // a call a frame, with its arguments formatted, only when there is a trace
		trace_event(pc.frame, "crtc %02x %02x", index, value);
}

uint8_t crtc_read(uint8_t index)
{
	adapter_out(pc.vga, PORT_CRTC_INDEX, index);
	return adapter_in(pc.vga, PORT_CRTC_DATA);
}

// The hash of the frame just shown; the cells' part is hashed again only after they changed.
static uint64_t frame_hash()
{
	if (pc.cells_changed) {
		pc.cells_hash = adapter_hash_cells(pc.vga);
		pc.cells_changed = false;
	}
	return adapter_hash_registers(pc.vga, pc.cells_hash);
}

void wait_display()
{
	machine_check_break();
	pc.in_retrace = false;
}

void wait_retrace()
{
	machine_check_break();
	if (pc.in_retrace)
		return;
	pc.frame++;
	pc.in_retrace = true;
	if (tracing())
		trace_event(pc.frame, "frame %016llx", (unsigned long long)frame_hash());
	if (pc.screen_open)
		pc.screen->retrace(pc.vga, machine_status());
	machine_check_break();
}
