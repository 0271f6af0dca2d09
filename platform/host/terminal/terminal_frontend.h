// The terminal frontend: the adapter's picture in the terminal quorla runs in, through ncursesw.
#ifndef QUORLA_HOST_TERMINAL_FRONTEND_H
#define QUORLA_HOST_TERMINAL_FRONTEND_H

#include "frontend.h"

// The terminal on standard output; null when there is none that can be drawn on.
frontend *terminal_frontend();

#endif
