// Names as messages show them: quoted as a shell would read them back, so that
// no byte of a file name, an option or its value reaches the terminal raw.
#ifndef QUORLA_HOST_QUOTE_H
#define QUORLA_HOST_QUOTE_H

#include <string>

// The name as is when every character of it is plainly printable and means
// nothing to a shell, else in single quotes, with each control character, C1
// control and byte that is no UTF-8 character written as $'\ooo' (or $'\n' and
// the like) outside them.
std::string quote_name(const std::string &name);

#endif
