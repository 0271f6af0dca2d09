// The contextual forms of Arabic letters (Unicode's presentation forms), and
// which of them stands in for another where a code page lacks it: code page
// 864, as DOS drew Arabic, gives many letters one glyph for their isolated and
// final forms and one for their initial and medial ones.
#ifndef QUORLA_CHARSET_ARABIC_FORMS_H
#define QUORLA_CHARSET_ARABIC_FORMS_H

#include <stddef.h>
#include <stdint.h>

#define ARABIC_SUBSTITUTES_MAX 5

// The forms that can stand in for form, best first: those of the same letter (a
// final form's isolated one, a medial form's initial one), then those of a
// letter that looks the same or nearly (alef for alef with hamza below, yeh
// for farsi yeh), into substitutes; their count, 0 for a character that is no
// contextual form of a letter.
size_t arabic_form_substitutes(uint32_t form, uint32_t substitutes[ARABIC_SUBSTITUTES_MAX]);

#endif
