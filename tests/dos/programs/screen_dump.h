// The screen dump the test helpers write and show: cells 0 to 2079 of
// display memory (each low byte, then high byte), CRTC registers 0x08 and
// 0x0A, then the video mode; 4163 bytes.
#ifndef QUORLA_TESTS_DOS_SCREEN_DUMP_H
#define QUORLA_TESTS_DOS_SCREEN_DUMP_H

#define DUMP_CELLS 2080u
#define DUMP_PRESET_ROW_SCAN (DUMP_CELLS * 2)
#define DUMP_CURSOR_START (DUMP_CELLS * 2 + 1)
#define DUMP_MODE (DUMP_CELLS * 2 + 2)
#define DUMP_SIZE (DUMP_CELLS * 2 + 3)

#endif
