// Names in messages: plain ones as they are, the rest quoted so that a shell
// reads them back and no control byte reaches the terminal.
#include <gtest/gtest.h>

#include <string>

#include "quote.h"

namespace {

struct quote_case {
	std::string name, quoted;
};

TEST(QuoteName, QuotesWhatAShellOrATerminalWouldTakeForItsOwn)
{
	const quote_case cases[] = {
		{"notes.txt", "notes.txt"},
		{"../other/notes-2.doc", "../other/notes-2.doc"},
		{"r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9.txt"},   // résumé: printable UTF-8 stays
		{"my notes", "'my notes'"},
		{"", "''"},
		{"it's", "'it'\\''s'"},
		{"a$b", "'a$b'"},
		{"\x1B]0;PWNED\a", "''$'\\033'']0;PWNED'$'\\a'"},
		{"line\nbreak", "'line'$'\\n''break'"},
		{"\xC2\x9B"
		 "31m",
		 "''$'\\302'$'\\233''31m'"},   // the C1 CSI, in UTF-8
		{"bad\xFF", "'bad'$'\\377'"},
		{"\xE2\x80", "''$'\\342'$'\\200'"},                           // a character cut short
		{"\xE0\x80\x9B", "''$'\\340'$'\\200'$'\\233'"},               // ESC in an overlong form
		{"\xF0\x80\x80\xAF", "''$'\\360'$'\\200'$'\\200'$'\\257'"},   // '/' in an overlong form
		{"\xF4\x90\x80\x80", "''$'\\364'$'\\220'$'\\200'$'\\200'"},   // past the last character
		{"del\x7F", "'del'$'\\177'"},
	};
	for (const quote_case &c : cases) {
		SCOPED_TRACE(c.quoted);
		EXPECT_EQ(quote_name(c.name), c.quoted);
	}
}

}   // namespace
