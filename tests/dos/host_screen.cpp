// host_screen DOCUMENT KEYS DUMP: runs the reader on the emulated PC in
// virtual time, on DOCUMENT, with the bytes of KEYS typed before it starts.
// At the first wait for a key when none is left (a pause), it writes the
// screen to DUMP as SCRDUMP.COM writes the real one: cells 0 to 2079 (low
// byte first), CRTC registers 0x08 and 0x0A, the video mode; and the run
// ends there. Exit status 0 then; 1 when the run ended without such a wait,
// 2 when the arguments are wrong or DUMP cannot be written.
#include <stdio.h>
#include <string.h>

#include "frontend.h"
#include "keys.h"
#include "machine.h"
#include "reader.h"

namespace {

const char *dump_name;
enum { no_pause, dumped, not_dumped } outcome = no_pause;

// Writes the adapter's screen to dump_name; true when every byte is written.
bool write_dump(const vga_adapter &vga)
{
	unsigned char dump[SCREEN_CELLS * 2 + 3];
	for (unsigned cell = 0; cell < SCREEN_CELLS; cell++) {
		dump[cell * 2] = (unsigned char)vga.cells[cell];
		dump[cell * 2 + 1] = (unsigned char)(vga.cells[cell] >> 8);
	}
	dump[SCREEN_CELLS * 2] = vga.crtc[CRTC_PRESET_ROW_SCAN];
	dump[SCREEN_CELLS * 2 + 1] = vga.crtc[CRTC_CURSOR_START];
	dump[SCREEN_CELLS * 2 + 2] = vga.mode;
	FILE *file = fopen(dump_name, "wb");
	if (!file)
		return false;
	bool written = fwrite(dump, sizeof dump, 1, file) == 1;
	return fclose(file) == 0 && written;
}

// The typed keys, all there from the start as in a keyboard buffer; a wait
// once they are used up is the pause, where the screen is taken and no key
// can come, which ends the run.
class typed_keys : public key_source {
public:
	explicit typed_keys(const char *keys) : keys(keys), count(strlen(keys)) {}

	bool ready(uint64_t) override { return next < count; }

	bool read(uint64_t, uint8_t &value) override
	{
		if (next == count) {
			if (outcome == no_pause)
				outcome = write_dump(pc.vga) ? dumped : not_dumped;
			return false;
		}
		value = (uint8_t)keys[next++];
		return true;
	}

private:
	const char *keys;
	size_t count;
	size_t next = 0;
};

}

int main(int argc, char **argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: host_screen DOCUMENT KEYS DUMP\n");
		return 2;
	}
	dump_name = argv[3];
	typed_keys keys(argv[2]);
	machine_run(reader_main, none_frontend(), &keys, argv[1]);
	switch (outcome) {
	case dumped:
		return 0;
	case not_dumped:
		fprintf(stderr, "host_screen: %s cannot be written\n", dump_name);
		return 2;
	default:
		fprintf(stderr, "host_screen: the run ended without a pause\n");
		return 1;
	}
}
