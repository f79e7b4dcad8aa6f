// The copy pass: the export copied byte for byte into the scratch file, less
// the CR and LF bytes inside quoted values, so that each contact occupies
// one line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
  // The export's lines that held stray quotes read as ordinary characters
  // (see below), each line once: the first few of them in order, and how
  // many there were.
  static constexpr std::size_t kStrayQuoteLinesKept = 3;
  std::vector<std::uint64_t> strayQuoteLines;
  std::uint64_t strayQuotes = 0;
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
// An export with no damage is copied exactly as written: every line is
// first read as a plain reader reads it (conversion/records.h), and only
// where that reading turns unsound (text after a closing quote, a quote
// inside a bare value, a line with more values than the header, a value
// open where the text ends) may a quote be read as a stray one, by the
// rules below. They read the stretch that led there: the unsound line, the
// lines before it (a few hundred at most, within 1 MiB) that hold a value
// spanning lines or do not read as contact lines, and the contact line
// before those where it ends in a quote. Once they come to rest at a line's
// start, the lines after are read as written again.
//
// In such a stretch, a quoted value whose inner lines (those that begin and end inside it)
// read as contact lines was opened by a stray quote: such a line, read on
// its own, holds at least two separators and at least half as many as the
// header. So was one that closes on the line after its own right after a
// separator, or at the start of a contact line with text after its quote
// when its own line ended in a quote. That quote is then read as an
// ordinary character, and the lines after it again by the same rule.
//
// A value whose inner lines are text (a note, a street) stays one value
// however it ends. Where it closes right after a separator, or takes in a
// contact line, a run of quotes of even length before that, with a
// separator or the line's end after it, held its closing quote and one
// typed beside it: that one is read as an ordinary character of the value,
// and the other closes it. Any other quote on a later line of a value with
// text after it was typed inside it, and is read as an ordinary character
// of the value, where the header has at least two separators (so that a
// contact line inside the value would still show).
//
// Only the bytes of such a value are held back, up to a bound past which
// it stays one value (its joined line then records whether a line inside
// it read as a contact line); the export is still read once, forward.
//
// So too a quoted value that opens and closes on one line, right after a
// separator (`"Ann,Lee,"Met in Rome`): that closing quote opened a value of
// the line's own, and the one that opened it was stray. It is read again at
// once when text follows the closing quote; when the closing quote ends the
// line, only if the next line is neither blank nor reads as a contact line
// (the closing quote then opened a note of several lines). That line alone
// is held back until the next one ends.
//
// So too a line that ends in an empty quoted value right after a separator
// (`,""`), where the header has at least two separators: when the next line
// that is not blank reads as the lines of a note opened at its second quote
// (text that does not read as a contact line, or a closing quote in its
// place with no more values after it than the header has, counted with the
// empty value's line: not as a contact line that begins with a street of
// two lines, or with a quote typed at its start, reads), a quote was typed
// before the opening quote of a note that begins with a line break. The
// second quote is then read as an ordinary character inside the note (a
// stray quote, told), and the note goes on over the line break. Should the
// value so read take in a contact line, close right after a separator
// (with no doubled quote before that), or still be open where the text
// ends, it was no note: the line is read again as it stands, and nothing
// is told.
//
// An export that begins with a UTF-16 byte-order mark (either byte order)
// is written as UTF-8, behind a UTF-8 mark; every other export is copied as
// it is, a UTF-8 mark included.
//
// The pass takes the export a buffer of `from` at a time, or `mostAtOnce`
// bytes where that is less; what it writes does not depend on either.
CopyPassResult CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to,
                                           std::size_t mostAtOnce = platform::ByteFile::kBufferSize);
