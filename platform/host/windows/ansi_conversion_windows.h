// The decoder of conversion.h as the Windows program has it: UTF-8 by the
// decoder every target shares, the Windows code pages by the system's tables,
// and text of no named character set in the ANSI code page.
#ifndef QUORLA_WINDOWS_ANSI_CONVERSION_H
#define QUORLA_WINDOWS_ANSI_CONVERSION_H

#include "conversion.h"

// A decoder of charset as text_decoder_open gives it, were the ANSI code page
// ansi_code_page (text_decoder_open asks GetACP).
text_decoder *text_decoder_open_in(const char *charset, unsigned ansi_code_page);

#endif
