// The display operations of the reader on a real VGA: the video BIOS, the
// CRTC and status ports, and display memory at segment 0xB800.
#include "../display.h"

#include "io.h"

// The CRTC's registers are reached one at a time: the index port selects the
// register that the data port then reads or writes.
#define PORT_CRTC_INDEX 0x3D4
#define PORT_CRTC_DATA 0x3D5
#define PORT_INPUT_STATUS_1 0x3DA
#define STATUS_VERTICAL_RETRACE 0x08   // bit 3 of Input Status 1

void set_text_mode()
{
	// INT 10h AH=00h set video mode, AL=03h 80x25 colour text. Video BIOSes
	// differ in what they keep (some change BP, or SI and DI): every general
	// register and DS and ES are saved around it.
	asm volatile("pushal; pushw %%ds; pushw %%es; int $0x10; popw %%es; popw %%ds; popal"
		     :
		     : "a"(0x0003)
		     : "memory", "cc");
}

uint16_t put_text_run(uint16_t first, const uint8_t *text, uint16_t count, uint8_t attribute)
{
	uint16_t di = first, si = (uint16_t)(uintptr_t)text, ax = (uint16_t)(attribute << 8), left = count;
	// ES:DI in display memory from cell first on, DS:SI the text, AH the attribute, CX the
	// bytes left to look at, which still counts the CR or tab that stops the run; ES comes
	// back as it was. A first cell whose offset does not fit DI stands for the end of display
	// memory, where nothing more is stored though the run goes on to its CR or tab.
	asm volatile(
		"pushw %%es; movw %w[seg], %%es; addw %%di, %%di; jnc 0f; movw %[end], %%di; 0: jcxz 2f;"
		"1: lodsb; cmpb $0x0D, %%al; je 2f; cmpb $0x09, %%al; je 2f;"
		"cmpw %[end], %%di; jae 3f; stosw; 3: loop 1b; 2: popw %%es"
		: "+D"(di), "+S"(si), "+c"(left), "+a"(ax)
		: [seg] "r"((uint16_t)DISPLAY_SEGMENT), [end] "i"(DISPLAY_CELLS * 2)
		: "memory", "cc");
	return (uint16_t)(count - left);
}

void fill_cells(uint16_t first, uint16_t count, uint16_t value)
{
	if (first >= DISPLAY_CELLS)
		return;
	if (count > DISPLAY_CELLS - first)
		count = DISPLAY_CELLS - first;
	display_fill(first, count, value);
}

void move_cells(uint16_t dest, uint16_t src, uint16_t count)
{
	uint16_t last = dest > src ? dest : src;
	if (last >= DISPLAY_CELLS)
		return;
	if (count > DISPLAY_CELLS - last)
		count = DISPLAY_CELLS - last;
	display_move(dest, src, count);
}

void crtc_write(uint8_t index, uint8_t value)
{
	outb(PORT_CRTC_INDEX, index);
	outb(PORT_CRTC_DATA, value);
}

uint8_t crtc_read(uint8_t index)
{
	outb(PORT_CRTC_INDEX, index);
	return inb(PORT_CRTC_DATA);
}

void wait_display()
{
	while (inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE)
		;
}

void wait_retrace()
{
	while (!(inb(PORT_INPUT_STATUS_1) & STATUS_VERTICAL_RETRACE))
		;
}
