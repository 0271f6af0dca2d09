/*
 * Puts a recording's file through replace_file: begin opens it, then commit or discard settles it,
 * and the destructor discards whatever was left open.
 */
#include "record_output.h"

#include <stdio.h>

#include "keyboard_break.h"
#include "quote.h"

record_output::~record_output()
{
	discard();
}

bool record_output::begin(const char *name, std::string &error)
{
	step_result opened = file.open(name);
	if (!opened.ok()) {
		if (opened.message.empty()) {
			// A break ended the wait for a FIFO's reader: the run ends with the break.
			break_request(opened.status);
			opened.message = quote_name(name) + ": interrupted";
		}
		error = opened.message;
		return false;
	}
	temp = file.name();
	return true;
}

bool record_output::commit(std::string &error)
{
	step_result kept = file.commit();
	temp.clear();
	if (!kept.ok()) {
		error = kept.message;
		return false;
	}
	// A notice can come with a commit that succeeded, so it is printed here and not returned as an
	// error.
	if (!file.notice().empty())
		fprintf(stderr, "quorla: %s\n", file.notice().c_str());
	return true;
}

void record_output::discard()
{
	file.discard();
	temp.clear();
}
