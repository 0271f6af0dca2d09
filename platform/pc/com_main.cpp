// The entry of QUORLA.COM: the start-up calls it by its C name, and its
// return value is the exit status.
#include "../../reader/reader.h"

extern "C" int com_main()
{
	return reader_main();
}
