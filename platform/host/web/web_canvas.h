// The one place the picture meets the canvas.
#ifndef QUORLA_WEB_CANVAS_H
#define QUORLA_WEB_CANVAS_H

#include <stdint.h>

#include "adapter.h"
#include "font.h"

// Shows frame number frame of the adapter, drawn with this font, on the page's canvas.
void canvas_show(const vga_adapter &vga, const vga_font &font, uint64_t frame);

#endif
