// The console frontend: the emulated adapter in the Windows console quorla
// runs in, as 80x25 cells in their VGA colours written through the console's
// own API, whole rows as the picture rolls, paced at the VGA frame rate; the
// console's key events as the PC keyboard BIOS gives them; the run's title
// as the console's; and the console given back as it was at every ending, a
// break's and a fault's too.
#ifndef QUORLA_HOST_CONSOLE_FRONTEND_H
#define QUORLA_HOST_CONSOLE_FRONTEND_H

#include "frontend.h"

// The console on standard output; null when standard output is no console.
frontend *console_frontend();

#endif
