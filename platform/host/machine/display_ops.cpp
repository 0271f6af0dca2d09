// The display operations of the reader on the emulated adapter and clock.
#include "display.h"

#include <string.h>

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
			machine_break(1);
		pc.screen_open = true;
	}
}

// Sixteen bytes of text and the sixteen cells they become; eight, and eight.
typedef uint8_t byte_block __attribute__((vector_size(16)));
typedef uint16_t cell_block __attribute__((vector_size(32)));
typedef uint8_t byte_half __attribute__((vector_size(8)));
typedef uint16_t cell_half __attribute__((vector_size(16)));

// One bit for each of eight bytes that are 0 or 0xFF, the first byte's lowest.
static unsigned byte_bits(uint64_t bytes)
{
	return (unsigned)(((bytes & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
}

// Where among the sixteen bytes the first CR or tab lies; 16 when none does.
static unsigned first_stop(byte_block bytes)
{
	byte_block stops = (byte_block)((bytes == 0x0D) | (bytes == 0x09));
	uint64_t halves[2];
	memcpy(halves, &stops, sizeof halves);
	return (unsigned)__builtin_ctz(byte_bits(halves[0]) | byte_bits(halves[1]) << 8 | 1u << 16);
}

// Cells [from, from + 16) of display memory, from the sixteen bytes at text + from.
static void put_block(uint16_t *cells, const uint8_t *text, uint32_t from, uint16_t high)
{
	byte_block bytes;
	memcpy(&bytes, text + from, sizeof bytes);
	cell_block block = __builtin_convertvector(bytes, cell_block) | high;
	memcpy(cells + from, &block, sizeof block);
}

// Cells [from, from + 8) of display memory, from the eight bytes at text + from.
static void put_half(uint16_t *cells, const uint8_t *text, uint32_t from, uint16_t high)
{
	byte_half bytes;
	memcpy(&bytes, text + from, sizeof bytes);
	cell_half half = __builtin_convertvector(bytes, cell_half) | high;
	memcpy(cells + from, &half, sizeof half);
}

// Cells [0, length) of display memory from the bytes of text, for a run of fewer than 16:
// two blocks of eight that overlap where it is 8 or more.
static void put_short_run(uint16_t *cells, const uint8_t *text, uint32_t length, uint16_t high)
{
	if (length >= 8) {
		put_half(cells, text, 0, high);
		put_half(cells, text, length - 8, high);
		return;
	}
	for (uint32_t i = 0; i < length; i++)
		cells[i] = (uint16_t)(high | text[i]);
}

uint16_t put_text_run(uint16_t first, const uint8_t *text, uint16_t count, uint8_t attribute)
{
	pc.cells_changed = true;
	uint16_t *cells = pc.vga.cells + (first < DISPLAY_CELLS ? first : DISPLAY_CELLS);
	const uint32_t room = first < DISPLAY_CELLS ? DISPLAY_CELLS - first : 0;
	const uint16_t high = (uint16_t)(attribute << 8);
	// Sixteen bytes looked at, and where no CR or tab is among them, stored, at a time.
	uint32_t length = 0;
	for (; count - length >= 16 && length + 16 <= room; length += 16) {
		byte_block bytes;
		memcpy(&bytes, text + length, sizeof bytes);
		unsigned stop = first_stop(bytes);
		if (stop < 16) {
			length += stop;
			// The run's last cells, as a block that ends with it where the run is that long.
			if (length >= 16)
				put_block(cells, text, length - 16, high);
			else
				put_short_run(cells, text, length, high);
			return (uint16_t)length;
		}
		put_block(cells, text, length, high);
	}
	// Near the end of the bytes or of display memory, a cell at a time.
	for (; length < count && text[length] != 0x0D && text[length] != 0x09; length++)
		if (length < room)
			cells[length] = (uint16_t)(high | text[length]);
	return (uint16_t)length;
}

void fill_cells(uint16_t first, uint16_t count, uint16_t value)
{
	uint32_t end = (uint32_t)first + count;
	if (end > DISPLAY_CELLS)
		end = DISPLAY_CELLS;
	pc.cells_changed = true;
	for (uint32_t cell = first; cell < end; cell++)
		pc.vga.cells[cell] = value;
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
			pc.roll_step = value ? value : VGA_ROW_SCANS;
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
