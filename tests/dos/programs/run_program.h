// Running another DOS program as a child, for the test programs.
#ifndef QUORLA_TESTS_DOS_RUN_PROGRAM_H
#define QUORLA_TESTS_DOS_RUN_PROGRAM_H

#include <stdint.h>

// Runs the program name (with its extension) with an empty command tail and
// this program's environment; false when DOS cannot start it. ended is what
// INT 21h AH=4Dh then gives: in the high byte how DOS ended the program (0
// normally, 1 by Ctrl-C or Ctrl-Break, 2 on a critical error, 3 resident),
// in the low byte its exit status.
bool run_program(const char *name, uint16_t &ended);

#endif
