// The copy pass: the export copied byte for byte into the scratch file, less
// the CR and LF bytes inside quoted values, so that each contact occupies
// one line.
#pragma once
#include "conversion/joinedlines.h"
#include "platform/bytefile.h"

struct CopyPassResult {
  // Every line of the scratch file that joins several of the export's lines
  // (conversion/joinedlines.h). Only what the import loop reads counts, the
  // bytes before the first Ctrl-Z (26).
  JoinedLines joinedLines;
  // The text before the first Ctrl-Z is UTF-8 without a mark: valid UTF-8
  // with some byte above 127. Such a file is almost never meant in an ANSI
  // code page.
  bool utf8 = false;
};

// Copies from the read position of `from` to its end into `to`. Stops early
// when either file fails; the failure is then left pending.
//
// The header line ends at its first line break, whatever its quotes, and
// gives the separator as the header's reader takes it (export/layout.h).
// After it a quoted value, by the quote rule of export/linevalues.h,
// continues over a line break only while it is open; every other line break
// ends a line.
//
// An export that begins with a UTF-16 byte-order mark (either byte order)
// is written as UTF-8, behind a UTF-8 mark; every other export is copied as
// it is, a UTF-8 mark included.
CopyPassResult CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to);
