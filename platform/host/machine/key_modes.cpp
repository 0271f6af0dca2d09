/*
 * Edits only the given termios structure; the terminal itself changes when the result is applied
 * with tcsetattr.
 */
#include "key_modes.h"

#include <unistd.h>

void make_key_modes(struct termios &modes)
{
	modes.c_iflag &= ~(tcflag_t)(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
	modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
	modes.c_lflag |= ISIG;
	modes.c_cc[VQUIT] = _POSIX_VDISABLE;
	modes.c_cc[VSUSP] = _POSIX_VDISABLE;
	modes.c_cc[VMIN] = 1;
	modes.c_cc[VTIME] = 0;
}
