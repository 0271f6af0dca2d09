/*
 * Writes trace lines to one stream held in file-wide state and stops at the first failure. Each
 * event or flush ends in check_written, which saves the error and drops the stream. Later calls
 * then return at once, until trace_to sets a new stream.
 */
#include "trace.h"

#include <errno.h>
#include <inttypes.h>
#include <stdarg.h>
#include <string.h>

#include "quote.h"

static FILE *trace_stream;
static const char *trace_name;
static int write_error;

void trace_to(FILE *stream, const char *name)
{
	trace_stream = stream;
	trace_name = name;
	write_error = 0;
}

bool tracing()
{
	return trace_stream != nullptr;
}

// Stops the trace at a failed write, keeping why: a trace cut short must not pass for a whole one.
static void check_written(bool failed)
{
	if (!failed && !ferror(trace_stream))
		return;
	// errno was cleared before the writes, so zero here means the stream failed without giving a
	// reason.
	write_error = errno ? errno : EIO;
	trace_stream = nullptr;
}

void trace_event(uint64_t frame, const char *format, ...)
{
	if (!trace_stream)
		return;
	errno = 0;
	fprintf(trace_stream, "%" PRIu64 " ", frame);
	va_list args;
	va_start(args, format);
	vfprintf(trace_stream, format, args);
	va_end(args);
	fputc('\n', trace_stream);
	// The stream's error flag stays set, so one look covers all three writes.
	check_written(false);
}

void trace_flush()
{
	if (!trace_stream)
		return;
	errno = 0;
	check_written(fflush(trace_stream) != 0);
}

int trace_error()
{
	return write_error;
}

void trace_report_error()
{
	if (trace_name)
		fprintf(stderr, "quorla: cannot write the trace to %s: %s\n", quote_name(trace_name).c_str(),
			strerror(write_error));
	else
		fprintf(stderr, "quorla: cannot write the trace: %s\n", strerror(write_error));
}
