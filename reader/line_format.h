// A document's lines as the reader composes them: the bytes it reads as a
// line's end and as a tab, the blank cells a tab takes, and the cells of a row.
// Whatever serves the reader a document made from text (the host's text
// converter, which wraps long lines) counts by these same facts.
#ifndef QUORLA_READER_LINE_FORMAT_H
#define QUORLA_READER_LINE_FORMAT_H

#define CR 0x0D         // ends a line
#define LF 0x0A         // right after a CR, part of the same line end
#define TAB 0x09        // blank cells, with no tab stops
#define TAB_CELLS 3     // the blank cells a tab takes
#define ROW_CELLS 80u   // the cells of a screen row; columns past it are never seen

#endif
