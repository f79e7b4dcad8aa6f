// The quote rule of export/linevalues.h as the copy pass follows it: a
// small state machine fed a contact line's bytes a piece at a time, which
// says at each line break whether a quoted value goes on over it. What the
// pass does with that (line numbers, joined lines) is the pass's own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/bytesearch.h"

class QuoteMachine {
 public:
  static constexpr std::uint8_t kQuote = '"';

  explicit QuoteMachine(std::uint8_t separator = ',') : separator_(separator) {}

  // The next bytes of a line, none of them CR or LF. `closed(outOfPlace)`
  // is called where a quoted value closes: out of place when text follows
  // its closing quote before the next separator. Several values closed in
  // place at once may be told as one.
  template <typename Closed>
  void Take(const std::uint8_t* p, const std::uint8_t* end, Closed&& closed);

  // At a line break: a quoted value is open, and goes on over it.
  bool InQuotedValue() const { return at_ == At::kQuoted; }

  // Where in the bytes [p, end) of a line, taken from here on, the quote
  // stands that opened the value open at their end; `end - p` when none
  // of them did. Byte by byte: only a damaged export asks.
  std::size_t OpeningQuote(const std::uint8_t* p, const std::uint8_t* end) const;

  // Where in the bytes [p, end) of a line, taken from here on, the quote
  // stands that opened the first value of theirs whose closing quote comes
  // right after a separator, with text after it or as their last byte;
  // `end - p` when none did. `atEnd` tells the last. Byte by byte: only a
  // line with such a close asks.
  std::size_t OpeningOfCloseAfterSeparator(const std::uint8_t* p, const std::uint8_t* end,
                                           bool& atEnd) const;

  // At a line break: a quote just before it closes a value.
  bool ClosesAtLineEnd() const { return at_ == At::kQuoteInQuoted; }

  std::uint8_t Separator() const { return separator_; }

  // A quote at the start of a value read as an ordinary character: the
  // value is bare.
  void QuoteAsText() { at_ = At::kBare; }

  // A quote inside a quoted value, just taken, read as an ordinary
  // character: the value stays open.
  void QuoteInValue() { at_ = At::kQuoted; }

  // A line break that ends the line: a quote just before it closed its
  // value, in place.
  template <typename Closed>
  void EndLine(Closed&& closed) {
    if (at_ == At::kQuoteInQuoted) closed(false);
    at_ = At::kValueStart;
  }

 private:
  enum class At {
    kValueStart,
    kBare,          // a bare value, or the text after a closing quote
    kQuoted,        // inside a quoted value
    kQuoteInQuoted  // a quote inside a quoted value: doubled, or the close
  };

  template <int kVectors, typename Closed>
  bool QuotedBlock(const std::uint8_t* p, Closed& closed);

  // Where one byte takes the rule from `at`, values closing unseen: for
  // the look-ups that go byte by byte.
  At Step(At at, std::uint8_t c) const;

  std::uint8_t separator_;
  At at_ = At::kValueStart;
};

template <typename Closed>
void QuoteMachine::Take(const std::uint8_t* p, const std::uint8_t* end, Closed&& closed) {
  const std::uint8_t* slowUntil = p;
  while (p < end) {
    if (p >= slowUntil && end - p >= 16 && (at_ == At::kValueStart || at_ == At::kQuoted)) {
      const int vectors = end - p >= 64 ? 4 : 1;
      if (vectors == 4 ? QuotedBlock<4>(p, closed) : QuotedBlock<1>(p, closed)) {
        p += 16 * vectors;
        continue;
      }
      // Byte by byte past the bytes that held something else.
      slowUntil = p + 16 * vectors;
    }
    switch (at_) {
      case At::kValueStart:
        if (*p != kQuote) {
          at_ = At::kBare;
        } else if (end - p >= 3 && p[1] == kQuote && p[2] == separator_) {
          p += 3;  // "", the commonest value of all
        } else {
          at_ = At::kQuoted;
          ++p;
        }
        break;
      case At::kBare:
        p += platform::FindByte(p, static_cast<std::size_t>(end - p), separator_);
        if (p < end) {
          at_ = At::kValueStart;
          ++p;
        }
        break;
      case At::kQuoted:
        p += platform::FindByte(p, static_cast<std::size_t>(end - p), kQuote);
        if (p == end) break;
        // The byte after the quote, when it is here, tells at once.
        if (++p == end) {
          at_ = At::kQuoteInQuoted;
        } else if (*p == separator_) {
          closed(false);
          at_ = At::kValueStart;
          ++p;
        } else if (*p == kQuote) {
          ++p;  // a doubled quote
        } else {
          closed(true);
          at_ = At::kBare;
        }
        break;
      case At::kQuoteInQuoted:
        if (*p == kQuote) {
          at_ = At::kQuoted;  // a doubled quote
          ++p;
        } else if (*p == separator_) {
          closed(false);
          at_ = At::kValueStart;
          ++p;
        } else {
          closed(true);  // the text after it joins the value
          at_ = At::kBare;
        }
        break;
    }
  }
}

inline QuoteMachine::At QuoteMachine::Step(At at, std::uint8_t c) const {
  switch (at) {
    case At::kValueStart:
      return c == kQuote ? At::kQuoted : c == separator_ ? At::kValueStart : At::kBare;
    case At::kBare:
      return c == separator_ ? At::kValueStart : At::kBare;
    case At::kQuoted:
      return c == kQuote ? At::kQuoteInQuoted : At::kQuoted;
    case At::kQuoteInQuoted:
      break;
  }
  return c == kQuote ? At::kQuoted : c == separator_ ? At::kValueStart : At::kBare;
}

inline std::size_t QuoteMachine::OpeningQuote(const std::uint8_t* p,
                                               const std::uint8_t* end) const {
  const std::size_t none = static_cast<std::size_t>(end - p);
  std::size_t opening = none;
  At at = at_;
  for (std::size_t i = 0; i < none; ++i) {
    if (at == At::kValueStart && p[i] == kQuote) opening = i;
    at = Step(at, p[i]);
  }
  return at == At::kQuoted ? opening : none;
}

inline std::size_t QuoteMachine::OpeningOfCloseAfterSeparator(const std::uint8_t* p,
                                                              const std::uint8_t* end,
                                                              bool& atEnd) const {
  const std::size_t none = static_cast<std::size_t>(end - p);
  // A value open before these bytes opened elsewhere: it is not looked at.
  std::size_t opening = none;
  At at = at_;
  // The quote at i - 1 closes a value right after a separator.
  auto afterSeparator = [&](std::size_t i) {
    return opening != none && i >= 2 && i - 2 > opening && p[i - 2] == separator_;
  };
  for (std::size_t i = 0; i < none; ++i) {
    const std::uint8_t c = p[i];
    if (at == At::kQuoteInQuoted && c != kQuote) {
      // The quote before closed its value.
      if (c != separator_ && afterSeparator(i)) {
        atEnd = false;
        return opening;
      }
      opening = none;
    }
    if (at == At::kValueStart && c == kQuote) opening = i;
    at = Step(at, c);
  }
  if (at == At::kQuoteInQuoted && afterSeparator(none)) {
    atEnd = true;
    return opening;
  }
  return none;
}

// The separators between the values of the bytes [p, end), read by the
// quote rule as a line of their own: a quoted value still open at their end
// holds the rest.
inline std::size_t SeparatorsOfLine(const std::uint8_t* p, const std::uint8_t* end,
                                    std::uint8_t separator) {
  std::size_t count = 0;
  bool valueStart = true, quoted = false;
  for (; p < end; ++p) {
    if (quoted) {
      if (*p != QuoteMachine::kQuote) continue;
      if (p + 1 < end && p[1] == QuoteMachine::kQuote) {
        ++p;  // a doubled quote
        continue;
      }
      quoted = false;  // text after the closing quote joins the value
    } else if (*p == separator) {
      ++count;
      valueStart = true;
    } else {
      quoted = valueStart && *p == QuoteMachine::kQuote;
      valueStart = false;
    }
  }
  return count;
}

// 16 bytes a vector, at once, where they hold only quoted values and the
// separators between them, as an export mostly does. False, with nothing
// done, for any other bytes.
//
// Among such bytes the rule comes down to the count of quotes: a quote
// opens a value where the count before it is even and closes one where it
// is odd, and a doubled quote inside a value reads as a close and an open
// at once, which leaves it inside as the rule does. So whether byte i is
// inside a value is the parity of the quotes up to it, which
// platform::ParityUpTo gives for all bytes at once. Starting inside a value
// turns every parity over.
template <int kVectors, typename Closed>
bool QuoteMachine::QuotedBlock(const std::uint8_t* p, Closed& closed) {
#if defined(__SSE2__)
  std::uint64_t quotes, separators;
  platform::MarkBoth<kVectors>(p, kQuote, separator_, quotes, separators);
  // Bit i: inside a value after byte i.
  std::uint64_t after = platform::ParityUpTo(quotes);
  constexpr int kBits = 16 * kVectors;
  constexpr std::uint64_t kAll = kBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBits) - 1;
  if (at_ == At::kQuoted) after = ~after;
  after &= kAll;
  const std::uint64_t before = after ^ quotes;  // inside a value before byte i
  // Outside the values only separators and quotes: no bare value, no text
  // after a closing quote, where the count would part from the rule.
  if (~(quotes | separators | before) & kAll) return false;
  // A closing quote with a separator after it ends a value for good.
  if (quotes & before & (separators >> 1)) closed(false);
  // A quote as the last byte is either half of a doubled quote or a close:
  // the next byte tells.
  constexpr std::uint64_t kLast = std::uint64_t{1} << (kBits - 1);
  at_ = (after & kLast) ? At::kQuoted : (quotes & kLast) ? At::kQuoteInQuoted : At::kValueStart;
  return true;
#else
  (void)p;
  (void)closed;
  return false;
#endif
}
