// The VGA text mode the emulated PC shows: 80 columns by 25 rows of 9x16-dot
// cells, 400 scan lines, at 70.086 frames a second.
#ifndef QUORLA_HOST_VGA_H
#define QUORLA_HOST_VGA_H

#define VGA_COLUMNS 80
#define VGA_ROWS 25
#define VGA_ROW_SCANS 16        // scan lines of one character row
#define VGA_CELL_DOTS 9         // dots across one character cell
#define VGA_FRAME_RATE 70.086   // frames a second
#define VGA_FRAME_NS 14268130   // 1 / 70.086 Hz, in nanoseconds

#endif
