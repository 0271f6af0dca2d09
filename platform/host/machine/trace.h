// The frame-exact trace: one line an event, each led by the frame number.
#ifndef QUORLA_HOST_TRACE_H
#define QUORLA_HOST_TRACE_H

#include <stdint.h>
#include <stdio.h>

// Sends the trace to this stream from now on; null turns it off.
void trace_to(FILE *stream);

// True when a trace is being written.
bool tracing();

// Writes "<frame> <event>"; the event is formatted as by printf.
void trace_event(uint64_t frame, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Writes out what is buffered.
void trace_flush();

#endif
