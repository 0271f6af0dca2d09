// Right-to-left text: lines of characters put in the order they are seen, by
// the Unicode bidirectional algorithm, and Arabic letters shaped by their
// joining into the contextual forms that a code page such as 864 holds. Text
// is stored in logical order (the order it is read in); a screen of cells
// shows it left to right, so a Hebrew or Arabic line must be turned round,
// numbers and Latin words within it kept left to right.
// libfribidi does the work, on every target alike (charset_bidi).
#ifndef QUORLA_CHARSET_BIDI_H
#define QUORLA_CHARSET_BIDI_H

#include <stddef.h>
#include <stdint.h>

// The most characters one line can have.
#define BIDI_LINE_MAX 256

// The direction of a paragraph, as its first strong character gives it.
enum bidi_direction {
	BIDI_NEUTRAL,         // no strong character yet
	BIDI_LEFT_TO_RIGHT,   // Latin, Greek, Cyrillic... letters
	BIDI_RIGHT_TO_LEFT,   // Hebrew and Arabic letters, the right-to-left mark
};

// The direction a character gives the paragraph it is the first strong one of;
// BIDI_NEUTRAL for digits, marks, blanks and punctuation.
bidi_direction bidi_strong_direction(uint32_t character);

// Whether a character can make a line read otherwise than as stored: a
// right-to-left letter, or an Arabic digit (whose run takes the blanks between
// it as right to left).
bool bidi_turns_round(uint32_t character);

// Whether a character takes part in Arabic joining (it joins its neighbours, or
// lets them join across it), so its shape depends on the characters after it.
bool arabic_joins(uint32_t character);

// Shapes the Arabic letters of count characters in logical order into their
// presentation forms (isolated, initial, medial, final) by how they join, lam
// and alef into their ligature (the alef's place then U+FEFF, which shows as
// nothing). Characters past the last may change the last one's shape: give a
// run that ends where joining ends.
void arabic_shape(uint32_t *characters, size_t count);

// The order in which a line of count characters (at most BIDI_LINE_MAX), in
// logical order, of a paragraph in direction (BIDI_NEUTRAL: the line's own
// first strong character decides, else left to right), is seen from left to
// right: seen[i] is the logical index of the character seen i-th, and mirrored[i]
// its mirror image where it is one (an opening bracket in right-to-left text
// shows as a closing one), else 0. False, with seen and mirrored untouched,
// where the line is seen as it is stored.
bool bidi_visual_order(const uint32_t *characters, size_t count, bidi_direction direction, uint16_t *seen,
		       uint32_t *mirrored);

#endif
