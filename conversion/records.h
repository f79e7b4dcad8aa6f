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
    if (at_ == At::kQuoted || record_.values > headerValues_) record_.unsound = true;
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

  // The bytes [p, end) of a line, none of them CR or LF.
  void Line(const std::uint8_t* p, const std::uint8_t* end);
  template <int kVectors>
  bool Block(const std::uint8_t* p);

  // The bits set, without a call into the run-time library.
  static std::size_t Count(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<std::size_t>((x * 0x0101010101010101u) >> 56);
  }

  std::uint8_t separator_ = ',';
  std::size_t headerValues_ = 1;
  Record record_;
  At at_ = At::kValueStart;
  bool afterCR_ = false;
  bool ended_ = false;
  bool lastQuote_ = false;  // the last byte taken on the line is a quote
};

inline std::size_t RecordReader::Take(const std::uint8_t* p, const std::uint8_t* end) {
  if (ended_) Next();
  const std::uint8_t* const begin = p;
  if (p < end && afterCR_ && *p == kLF) ++p;  // the rest of a CR LF
  afterCR_ = false;
  while (p < end) {
    const std::uint8_t* lineEnd =
        p + platform::FindEither(p, static_cast<std::size_t>(end - p), kCR, kLF);
    if (lineEnd > p) {
      record_.blank = false;
      Line(p, lineEnd);
      lastQuote_ = lineEnd[-1] == kQuote;
    }
    p = lineEnd;
    if (p == end) break;
    const std::uint8_t b = *p++;
    if (b == kCR) {
      if (p < end && *p == kLF)
        ++p;
      else if (p == end)
        afterCR_ = true;
    }
    if (at_ == At::kQuoted) {
      // The quoted value takes in the line break.
      record_.spans = true;
      lastQuote_ = false;
      continue;
    }
    record_.endsInQuote = lastQuote_;
    if (record_.values > headerValues_) record_.unsound = true;
    ended_ = true;
    break;
  }
  return static_cast<std::size_t>(p - begin);
}

inline void RecordReader::Line(const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t* slowUntil = p;
  while (p < end) {
    if (end - p >= 16 && p >= slowUntil && at_ != At::kQuoteInQuoted) {
      const int vectors = end - p >= 64 ? 4 : 1;
      if (vectors == 4 ? Block<4>(p) : Block<1>(p)) {
        p += 16 * vectors;
        continue;
      }
      // Byte by byte past the bytes that held something else.
      slowUntil = p + 16 * vectors;
    }
    const std::uint8_t b = *p++;
    switch (at_) {
      case At::kQuoted:
        // Inside a quoted value only a quote matters.
        if (b != kQuote) {
          p += platform::FindByte(p, static_cast<std::size_t>(end - p), kQuote);
          if (p == end) break;
          ++p;
        }
        at_ = At::kQuoteInQuoted;
        break;
      case At::kQuoteInQuoted:
        if (b == kQuote) {
          at_ = At::kQuoted;  // a doubled quote
        } else if (b == separator_) {
          ++record_.values;
          at_ = At::kValueStart;
        } else {
          record_.unsound = true;  // text after a closing quote
          at_ = At::kBare;
        }
        break;
      case At::kValueStart:
        if (b == kQuote) {
          at_ = At::kQuoted;
        } else if (b == separator_) {
          ++record_.values;
        } else {
          at_ = At::kBare;
        }
        break;
      case At::kBare:
        if (b == separator_) {
          ++record_.values;
          at_ = At::kValueStart;
        } else if (b == kQuote) {
          record_.unsound = true;  // a quote inside a bare value
        }
        break;
    }
  }
}

// 16 bytes a vector at once, where they hold only quoted values and the separators
// between them, or no quote at all outside a quoted value, as an export
// mostly does; false, with nothing done, for any other bytes.
//
// Among quoted values and separators alone, whether byte i is inside a
// value is the parity of the quotes up to it: a doubled quote reads as a
// close and an open at once, which leaves it inside. The shifts give that
// parity for all bytes at once; starting inside a value turns it over.
template <int kVectors>
bool RecordReader::Block(const std::uint8_t* p) {
#if defined(__SSE2__)
  std::uint64_t quotes, separators;
  platform::MarkBoth<kVectors>(p, kQuote, separator_, quotes, separators);
  constexpr int kBits = 16 * kVectors;
  constexpr std::uint64_t kAll = kBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBits) - 1;
  constexpr std::uint64_t kLast = std::uint64_t{1} << (kBits - 1);
  if (quotes == 0 && at_ != At::kQuoteInQuoted) {
    // Bare values, or the inside of a quoted one.
    if (at_ == At::kQuoted) return true;
    record_.values += Count(separators);
    at_ = (separators & kLast) ? At::kValueStart : At::kBare;
    return true;
  }
  if (at_ != At::kValueStart && at_ != At::kQuoted) return false;
  std::uint64_t after = platform::ParityUpTo(quotes);  // bit i: inside a value after byte i
  if (at_ == At::kQuoted) after = ~after;
  after &= kAll;
  const std::uint64_t before = after ^ quotes;  // inside a value before byte i
  // Outside the values only separators and quotes.
  if (~(quotes | separators | before) & kAll) return false;
  record_.values += Count(separators & ~before);
  at_ = (after & kLast) ? At::kQuoted : (quotes & kLast) ? At::kQuoteInQuoted : At::kValueStart;
  return true;
#else
  (void)p;
  return false;
#endif
}
