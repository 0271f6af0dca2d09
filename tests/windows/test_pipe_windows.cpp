#include <fcntl.h>
#include <io.h>

#include "test_pipe.h"

bool test_pipe(int ends[2])
{
	// Binary, and as big as a Linux pipe holds by default.
	return _pipe(ends, 65536, _O_BINARY) == 0;
}
