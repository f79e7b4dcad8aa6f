// The export's contact lines read as written: each quote where a plain
// reader of comma-separated values takes it, and nothing more. The copy pass
// reads every line after the header so first, to tell where that reading
// turns unsound; only there may a quote typed out of place explain what
// stands (conversion/copypass.cpp).
//
// As written, a quote opens a quoted value only as its first byte; inside
// it a doubled quote is one quote; the value takes in line breaks until its
// closing quote, which a separator or the line's end follows. A record is
// what one contact's values take: a line, and the lines its quoted values
// take in. Reading as written turns unsound at
//   - a quote that is none of those: text after a closing quote, or a
//     quote inside a bare value;
//   - a record with more values than the header;
//   - a quoted value still open where the text ends.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/bytesearch.h"

class RecordReader {
 public:
  struct Record {
    std::size_t values = 1;
    bool spans = false;        // a quoted value took in a line break
    bool unsound = false;      // see above
    bool endsInQuote = false;  // its last line's last byte is a quote
    bool blank = true;         // no byte but its line break
  };

  // After the header line, which has `headerValues` values; `afterCR`
  // when the header ended at a CR (an LF then is the same line end).
  void Start(std::uint8_t separator, std::size_t headerValues, bool afterCR) {
    separator_ = separator;
    headerValues_ = headerValues;
    Restart(afterCR);
  }

  // A new record from here, `afterCR` as above.
  void Restart(bool afterCR) {
    Next();
    afterCR_ = afterCR;
  }

  // Reads from [p, end), none of them the Ctrl-Z that ends the text, up to
  // the line break that ends a record: answers how many bytes were taken,
  // that line break included (and the LF of a CR LF, where it is among
  // them). Ended() then tells of the record; else the bytes ran out inside
  // it.
  std::size_t Take(const std::uint8_t* p, const std::uint8_t* end);

  bool Ended() const { return ended_; }

  // The record that just ended, or the one the text ended in.
  const Record& Last() const { return record_; }

  // The text ends here: the record read so far is whole; a quoted value
  // still open makes it unsound.
  const Record& TextEnds() {
    if (ended_) Next();
    if (at_ == At::kQuoted) record_.unsound = true;
    return record_;
  }

  // The record reads as a contact line: no more values than the header,
  // and at least as many separators as half the header's (rounded up), and
  // two where the header has them.
  bool Fits(const Record& r) const {
    const std::size_t header = headerValues_ - 1, separators = r.values - 1;
    const std::size_t fewest = std::max<std::size_t>((header + 1) / 2, std::min<std::size_t>(2, header));
    return !r.blank && separators >= fewest && r.values <= headerValues_;
  }

 private:
  static constexpr std::uint8_t kQuote = '"';
  static constexpr std::uint8_t kCR = 0x0D;
  static constexpr std::uint8_t kLF = 0x0A;

  enum class At { kValueStart, kBare, kQuoted, kQuoteInQuoted };

  void Next() {
    record_ = Record();
    at_ = At::kValueStart;
    ended_ = lastQuote_ = false;
  }

  void Separator() {
    if (++record_.values > headerValues_) record_.unsound = true;
    at_ = At::kValueStart;
  }

  std::uint8_t separator_ = ',';
  std::size_t headerValues_ = 1;
  Record record_;
  At at_ = At::kValueStart;
  bool afterCR_ = false;
  bool ended_ = false;
  bool lastQuote_ = false;  // the last byte taken, in an earlier piece, is a quote
};

inline std::size_t RecordReader::Take(const std::uint8_t* p, const std::uint8_t* end) {
  if (ended_) Next();
  const std::uint8_t* const begin = p;
  if (p < end && afterCR_ && *p == kLF) ++p;  // the rest of a CR LF
  afterCR_ = false;
  if (p < end && record_.blank && *p != kCR && *p != kLF) record_.blank = false;
  // Where the bytes run out inside the record, whether the last is a quote.
  auto ranOut = [&] {
    if (p > begin) lastQuote_ = p[-1] == kQuote;
    return static_cast<std::size_t>(p - begin);
  };
  while (p < end) {
    const std::uint8_t b = *p;
    switch (at_) {
      case At::kQuoted: {
        // Inside a quoted value only a quote or a line break matters.
        const std::size_t n = platform::FindAnyOf(p, static_cast<std::size_t>(end - p), kQuote,
                                                  kCR, kLF);
        p += n;
        if (p == end) return ranOut();
        if (*p == kQuote) {
          at_ = At::kQuoteInQuoted;
        } else {
          record_.spans = true;
          if (*p == kCR && p + 1 < end && p[1] == kLF) ++p;
          else if (*p == kCR && p + 1 == end) afterCR_ = true;
        }
        ++p;
        continue;
      }
      case At::kQuoteInQuoted:
        if (b == kQuote) {
          at_ = At::kQuoted;  // a doubled quote
          ++p;
          continue;
        }
        if (b != separator_ && b != kCR && b != kLF) {
          record_.unsound = true;  // text after a closing quote
          at_ = At::kBare;
          ++p;
          continue;
        }
        break;
      case At::kValueStart:
        if (b == kQuote) {
          at_ = At::kQuoted;
          ++p;
          continue;
        }
        break;
      case At::kBare:
        if (b == kQuote) record_.unsound = true;  // a quote inside a bare value
        break;
    }
    // Outside a quoted value.
    if (b == separator_) {
      Separator();
    } else if (b == kCR || b == kLF) {
      record_.endsInQuote = p > begin ? p[-1] == kQuote : lastQuote_;
      ++p;
      if (b == kCR) {
        if (p < end && *p == kLF) ++p;
        else if (p == end) afterCR_ = true;
      }
      ended_ = true;
      return static_cast<std::size_t>(p - begin);
    } else if (at_ == At::kValueStart) {
      at_ = At::kBare;
    }
    ++p;
  }
  return ranOut();
}
