// The picture in pixels as one kind of canvas with a protocol behind it. A
// canvas turns the tall picture into the bytes that show it; writing them,
// pacing and placing them are the graphics screen's. Each protocol is one
// canvas class and one row of the protocol table (pixel_protocols.h).
#ifndef QUORLA_HOST_PIXEL_CANVAS_H
#define QUORLA_HOST_PIXEL_CANVAS_H

#include <stdint.h>

#include <string>

#include "graphics_layout.h"

class pixel_canvas {
public:
	virtual ~pixel_canvas() = default;
	// The terminal's rows the picture may cover, of rows.
	virtual int usable_rows(int rows) const { return rows; }
	// Takes the round trip of the terminal's last answer, in ms (-1: none yet), for what fits the link.
	virtual void link_trip(int64_t trip_ms) { (void)trip_ms; }
	// Appends the bytes that show the tall picture (its colour indices) from
	// this line on, in the area. rolls counts the times the picture has moved
	// up a row since it last went out, with nothing else changed but its
	// bottom rows; -1 when it has changed otherwise. False when nothing could be made.
	virtual bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) = 0;
	// Appends what takes every image it put in the terminal away.
	virtual void forget(std::string &out) { (void)out; }
};

#endif
