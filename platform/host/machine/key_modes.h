// The terminal modes in which a terminal gives keys as the PC takes them.
#ifndef QUORLA_HOST_KEY_MODES_H
#define QUORLA_HOST_KEY_MODES_H

#include <termios.h>

// Changes modes so that every key byte comes as it is typed, without echo, flow
// control, literal-next or CR to LF; only the interrupt key stays a signal, which
// reaches the PC as a break. Quit and suspend are off: they would end or stop
// quorla without giving the terminal back.
void make_key_modes(struct termios &modes);

#endif
