// The copy pass: the export copied byte for byte into the scratch file, less
// every CR and LF that stands inside double quotes, so that each contact
// occupies one line.
#pragma once
#include <cstdint>

#include "platform/bytefile.h"

struct CopyPassResult {
  // An unmatched double quote made the line breaks after it count as inside
  // a value, and text followed them: the lines from there on were merged
  // into one. Only what the import loop reads counts, the bytes before the
  // first Ctrl-Z (26); a stray quote whose value runs to the end with
  // nothing but line breaks after it merges nothing.
  bool linesMerged = false;
  // Then the export's line, counted from 1, from which on the lines were
  // merged: the one whose line end was the first taken for part of a value.
  std::uint64_t mergedFromLine = 0;
  // The text before the first Ctrl-Z is UTF-8 without a mark: valid UTF-8
  // with some byte above 127. Such a file is almost never meant in an ANSI
  // code page.
  bool utf8 = false;
};

// Copies from the read position of `from` to its end into `to`. Stops early
// when either file fails; the failure is then left pending.
//
// An export that begins with a UTF-16 byte-order mark (either byte order)
// is written as UTF-8, behind a UTF-8 mark; every other export is copied as
// it is, a UTF-8 mark included.
CopyPassResult CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to);
