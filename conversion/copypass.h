// The copy pass: the export copied byte for byte into the scratch file, less
// the CR and LF bytes inside quoted values, so that each contact occupies
// one line.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bytefile.h"

struct CopyPassResult {
  // A line of the scratch file that joins several of the export's lines: a
  // quoted value in it spanned line breaks. `outOfPlace` when that value
  // ended out of place (text after its closing quote), or never closed and
  // joined text of later lines: the lines were then read as one contact
  // though they may have held several, and the run says so. Line numbers
  // count from 1, as a text editor counts them (CR LF, CR and LF each end
  // one); `lastLine` is 0 when the value runs to the end of the export.
  struct JoinedLine {
    std::uint64_t scratchLine;
    std::uint64_t firstLine;
    std::uint64_t lastLine;
    bool outOfPlace;
  };
  // Every joined line, in order. Only what the import loop reads counts,
  // the bytes before the first Ctrl-Z (26).
  std::vector<JoinedLine> joinedLines;
  // The text before the first Ctrl-Z is UTF-8 without a mark: valid UTF-8
  // with some byte above 127. Such a file is almost never meant in an ANSI
  // code page.
  bool utf8 = false;

  // The export's line where the scratch file's line `scratchLine` begins.
  std::uint64_t ExportLine(std::uint64_t scratchLine) const;
  // The joined line that `scratchLine` is, or null.
  const JoinedLine* Joined(std::uint64_t scratchLine) const;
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
