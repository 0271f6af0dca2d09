#include "frontend_choice.h"

#include <stdio.h>
#include <string.h>

#include "font_file.h"
#include "program_font.h"
#include "quote.h"
#include "system_frontends.h"

namespace {

enum frontend_kind { SHOW_WINDOW, SHOW_TERMINAL, SHOW_NONE, SHOW_RECORD };

// What each display setting shows, trying each frontend in turn until one can.
struct display_rule {
	const char *name;   // the setting's value; null when it is not set
	frontend_kind tries[3];
	int count;
};

const display_rule display_rules[] = {
	{nullptr, {SHOW_WINDOW, SHOW_TERMINAL, SHOW_NONE}, 3},
	{"window", {SHOW_WINDOW, SHOW_TERMINAL}, 2},
	{"terminal", {SHOW_TERMINAL}, 1},
	{"none", {SHOW_NONE}, 1},
};

// --record: no screen, each frame to the file, whatever the display setting says.
const display_rule record_rule = {"record", {SHOW_RECORD}, 1};

const display_rule *rule_named(const char *name)
{
	for (const display_rule &rule : display_rules) {
		if (rule.name == name || (rule.name && name && strcmp(rule.name, name) == 0))
			return &rule;
	}
	return nullptr;
}

// The recording to the file --record names, drawn with the font the window would take.
frontend_choice try_record(const record_settings &record, font_source &fonts, const code_page &page)
{
	bool named_failed;
	const vga_font *font = fonts.get(page, named_failed);
	if (named_failed)
		return {nullptr, frontend_refused("")};
	if (!font)
		return {nullptr,
			frontend_refused("no 8x16 console font found to record with; " + program_font_missing(page))};
	std::string reason;
	frontend *recording = record_frontend(record, *font, reason);
	if (!recording)
		return {nullptr, frontend_refused(reason)};
	return {recording, {}};
}

}

step_result frontend_refused(std::string message)
{
	return step_result::failed(EXIT_SETTINGS, std::move(message));
}

bool display_name_known(const char *name)
{
	return name && rule_named(name);
}

std::string display_names()
{
	std::string names;
	size_t count = sizeof display_rules / sizeof display_rules[0];
	for (size_t i = 1; i < count; i++)
		names += std::string(i == 1 ? "" : i + 1 == count ? " or " : ", ") + display_rules[i].name;
	return names;
}

const vga_font *font_source::get(const code_page &page, bool &refused)
{
	if (!tried) {
		tried = true;
		char error[320];
		if (named.value) {
			ok = font_load(named.value, font, error, sizeof error, page.unicode);
			if (!ok)
				fprintf(stderr, "quorla: %s names no usable 8x16 console font: %s\n", named.source,
					error);
			named_failed = !ok;
		} else {
			ok = program_font_for(page, font);
		}
	}
	refused = named_failed;
	return ok ? &font : nullptr;
}

frontend_choice choose_frontend(const frontend_wish &wish, const code_page &page, font_source &fonts)
{
	// A code page named outright must have its glyphs in the system's fonts.
	if (wish.page_named && !wish.font.value && page.number != 437) {
		bool named_failed;
		if (!fonts.get(page, named_failed))
			return {nullptr,
				frontend_refused("no installed console font has every glyph of code page " +
						 std::to_string(page.number) + "; " + program_font_missing(page))};
	}
	const display_rule *rule = wish.record.path ? &record_rule : rule_named(wish.display.value);
	// The options let through only the names of rules.
	if (!rule)
		return {nullptr, frontend_refused("no display " + quote_name(wish.display.value))};
	for (int i = 0; i < rule->count; i++) {
		frontend_choice tried;
		switch (rule->tries[i]) {
		case SHOW_WINDOW:
			tried = open_window_frontend(fonts, page, rule->name != nullptr);
			break;
		case SHOW_TERMINAL:
			tried = open_terminal_frontend(fonts, page, wish.graphics);
			break;
		case SHOW_NONE:
			tried = {none_frontend(), {}};
			break;
		case SHOW_RECORD:
			tried = try_record(wish.record, fonts, page);
			break;
		}
		if (tried.screen || !tried.result.ok())
			return tried;
	}
	// Every frontend the rule tried has failed: say what was missing, the window first where it was tried.
	std::string asked = std::string(wish.display.source) + "=" + quote_name(wish.display.value);
	if (rule->tries[0] == SHOW_WINDOW)
		return {nullptr,
			frontend_refused("no window can open here, and no terminal to show " + asked + " on instead")};
	return {nullptr, frontend_refused("no terminal to show " + asked + " on")};
}
