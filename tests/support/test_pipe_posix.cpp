/*
 * Gets both ends from POSIX pipe(), which translates no bytes; the caller must close them.
 */
#include <unistd.h>

#include "test_pipe.h"

bool test_pipe(int ends[2])
{
	return pipe(ends) == 0;
}
