// The title of the screen quorla shows: the document's name and, while it
// rolls, how much of it has been read and how fast it rises.
#ifndef QUORLA_HOST_TITLE_H
#define QUORLA_HOST_TITLE_H

#include <stddef.h>

// Writes the title as the machine stands now into title when it differs from the
// one written last; true when it did. Cheap when nothing has changed.
bool machine_title(char *title, size_t size);

// Forgets the title written last, so that the next call writes it anew.
void machine_title_reset();

#endif
