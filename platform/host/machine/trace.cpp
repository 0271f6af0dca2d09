#include "trace.h"

#include <inttypes.h>
#include <stdarg.h>

static FILE *trace_stream;

void trace_to(FILE *stream)
{
	trace_stream = stream;
}

bool tracing()
{
	return trace_stream != nullptr;
}

void trace_event(uint64_t frame, const char *format, ...)
{
	if (!trace_stream)
		return;
	fprintf(trace_stream, "%" PRIu64 " ", frame);
	va_list args;
	va_start(args, format);
	vfprintf(trace_stream, format, args);
	va_end(args);
	fputc('\n', trace_stream);
}

void trace_flush()
{
	if (trace_stream)
		fflush(trace_stream);
}
