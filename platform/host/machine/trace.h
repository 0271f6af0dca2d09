// The frame-exact trace: one line an event, each led by the frame number.
#ifndef QUORLA_HOST_TRACE_H
#define QUORLA_HOST_TRACE_H

#include <stdint.h>
#include <stdio.h>

// Sends the trace to this stream, named so in messages, from now on; null
// turns it off. Any earlier write error is forgotten.
void trace_to(FILE *stream, const char *name = nullptr);

// True when a trace is being written.
bool tracing();

// Writes "<frame> <event>"; the event is formatted as by printf.
void trace_event(uint64_t frame, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes out what is buffered.
void trace_flush();

// The error number of the write that failed, once one has; the trace is then
// off, and the run is to end. 0 while every write has gone through.
int trace_error();

// Says on standard error why the trace could not be written, naming it; only after trace_error().
void trace_report_error();

#endif
