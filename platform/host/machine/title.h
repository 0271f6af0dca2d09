// The title of the screen quorla shows: the document's name and, while it
// rolls, how much of it has come on screen, how fast it rises, and a pause;
// and always the code page the PC holds.
#ifndef QUORLA_HOST_TITLE_H
#define QUORLA_HOST_TITLE_H

#include <stddef.h>

#include "frontend.h"

// Writes the title for the run as status tells it into title.
void title_text(const run_status &status, char *title, size_t size);

#endif
