#include "conversion/copypass.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bytesearch.h"
#include "platform/utf8check.h"

namespace {

constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kLF = 0x0A;
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kTextEnd = 26;  // Ctrl-Z

// Spaces and tabs alone: a line of them holds no contact.
bool Blank(const std::uint8_t* begin, const std::uint8_t* end) {
  for (; begin != end; ++begin)
    if (*begin != ' ' && *begin != '\t') return false;
  return true;
}

// Where the pass stands in a contact line, by the quote rule of
// export/linevalues.h.
enum class At {
  kValueStart,
  kBare,          // a bare value, or the text after a closing quote
  kQuoted,        // inside a quoted value
  kQuoteInQuoted  // a quote inside a quoted value: doubled, or the close
};

// The quote rule and where the export's lines end: CR LF, a lone CR and a
// lone LF each end one line. What the pass tells is taken at the first
// Ctrl-Z, where the text ends for the import loop; the copy goes on under
// the same rule after it.
class QuoteState {
 public:
  // The bytes [begin, end) of one line, none of them CR or LF, and none a
  // Ctrl-Z before the first has passed.
  void Pass(const std::uint8_t* begin, const std::uint8_t* end) {
    if (begin == end) return;
    if (!atTextEnd_) {
      text_.Take(begin, static_cast<std::size_t>(end - begin));
      if (droppedBreak_ && !Blank(begin, end)) {
        joinedText_ = true;
        valueJoinedText_ |= spanning_;
      }
    }
    afterCR_ = false;
    if (inHeader_)
      PassHeader(begin, end);
    else
      Scan(begin, end);
  }

  // The first Ctrl-Z: what the pass tells is taken here.
  void TextEnd() {
    if (!atTextEnd_) EndText();
    afterCR_ = false;
  }

  // A CR or LF byte: whether it is written.
  bool LineBreak(std::uint8_t b) {
    const bool sameLineEnd = b == kLF && afterCR_;
    if (!atTextEnd_) text_.Take(&b, 1);
    if (!sameLineEnd) ++line_;
    afterCR_ = b == kCR;
    if (inHeader_ ? headerInQuotes_ : at_ == At::kQuoted) {
      // Inside a value that goes on over the line break.
      spanning_ = !inHeader_;
      droppedBreak_ = true;
      return false;
    }
    if (sameLineEnd) return true;  // the line ended at the CR before
    if (at_ == At::kQuoteInQuoted) Closed(false);
    EndLine(line_ - 1);
    inHeader_ = false;
    return true;
  }

  CopyPassResult Result() {
    if (!atTextEnd_) EndText();
    result_.utf8 = text_.IsUtf8();
    return std::move(result_);
  }

 private:
  // Before the separator is known, a quote flips the flag, as the header's
  // reader counts them, and the separator is noted as it passes.
  void PassHeader(const std::uint8_t* begin, const std::uint8_t* end) {
    for (const std::uint8_t* p = begin; p != end; ++p) {
      if (*p == kQuote) headerInQuotes_ = !headerInQuotes_;
      if (headerInQuotes_) continue;
      comma_ |= *p == ',';
      tab_ |= *p == '\t';
      semicolon_ |= *p == ';';
    }
    separator_ = comma_ ? ',' : tab_ ? '\t' : semicolon_ ? ';' : ',';
  }

  void Scan(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t* slowUntil = p;
    while (p < end) {
      if (p >= slowUntil && end - p >= 16 && (at_ == At::kValueStart || at_ == At::kQuoted)) {
        const int vectors = end - p >= 64 ? 4 : 1;
        if (vectors == 4 ? QuotedBlock<4>(p) : QuotedBlock<1>(p)) {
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
            Closed(false);
            at_ = At::kValueStart;
            ++p;
          } else if (*p == kQuote) {
            ++p;  // a doubled quote
          } else {
            Closed(true);
            at_ = At::kBare;
          }
          break;
        case At::kQuoteInQuoted:
          if (*p == kQuote) {
            at_ = At::kQuoted;  // a doubled quote
            ++p;
          } else if (*p == separator_) {
            Closed(false);
            at_ = At::kValueStart;
            ++p;
          } else {
            Closed(true);  // the text after it joins the value
            at_ = At::kBare;
          }
          break;
      }
    }
  }

  // 16 bytes a vector, at once, where they hold only quoted values and the
  // separators between them, as an export mostly does: there the rule comes
  // down to the count of quotes, a doubled quote closing and opening again.
  // False, with nothing done, for any other bytes.
  template <int kVectors>
  bool QuotedBlock(const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8(static_cast<char>(kQuote));
    const __m128i separator = _mm_set1_epi8(static_cast<char>(separator_));
    std::uint64_t quotes = 0, separators = 0;
    for (int i = 0; i < kVectors; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      quotes |= static_cast<std::uint64_t>(static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))))
                << (16 * i);
      separators |= static_cast<std::uint64_t>(static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))))
                    << (16 * i);
    }
    // Bit i: inside a value after byte i, from the quotes up to it.
    std::uint64_t after = quotes;
    for (int shift = 1; shift < 64; shift <<= 1) after ^= after << shift;
    constexpr int kBits = 16 * kVectors;
    constexpr std::uint64_t kAll = kBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBits) - 1;
    if (at_ == At::kQuoted) after = ~after;
    after &= kAll;
    const std::uint64_t before = after ^ quotes;  // inside a value before byte i
    // Outside the values only separators and quotes: no bare value, no text
    // after a closing quote.
    if (~(quotes | separators | before) & kAll) return false;
    // A closing quote with a separator after it ends a value for good.
    if (quotes & before & (separators >> 1)) Closed(false);
    constexpr std::uint64_t kLast = std::uint64_t{1} << (kBits - 1);
    at_ = (after & kLast) ? At::kQuoted : (quotes & kLast) ? At::kQuoteInQuoted : At::kValueStart;
    return true;
#else
    (void)p;
    return false;
#endif
  }

  void Closed(bool outOfPlace) {
    if (spanning_ && outOfPlace) outOfPlace_ = true;
    spanning_ = valueJoinedText_ = false;
  }

  // A line of the scratch file ends after the export's line `lastLine`.
  void EndLine(std::uint64_t lastLine) {
    if (droppedBreak_ && !atTextEnd_)
      result_.joinedLines.push_back({scratchLine_, lineStart_, lastLine, outOfPlace_});
    ++scratchLine_;
    lineStart_ = line_;
    at_ = At::kValueStart;
    spanning_ = valueJoinedText_ = droppedBreak_ = joinedText_ = outOfPlace_ = false;
  }

  // The text ends inside the line now being written. A value still open
  // there, whose line breaks were followed by text, took in the lines after
  // it; one that swallowed only the last line breaks joined nothing, and
  // leaves only a line with a value still open.
  void EndText() {
    if (droppedBreak_) {
      const bool runsToEnd = inHeader_ ? headerInQuotes_ && joinedText_
                                       : at_ == At::kQuoted && valueJoinedText_;
      if (runsToEnd)
        result_.joinedLines.push_back({scratchLine_, lineStart_, 0, true});
      else
        result_.joinedLines.push_back({scratchLine_, lineStart_, line_, outOfPlace_});
    }
    atTextEnd_ = true;
  }

  bool inHeader_ = true;
  bool headerInQuotes_ = false;
  bool comma_ = false, tab_ = false, semicolon_ = false;
  std::uint8_t separator_ = ',';

  At at_ = At::kValueStart;
  bool afterCR_ = false;
  bool spanning_ = false;      // the open value took in a line break
  bool droppedBreak_ = false;  // the line now being written joins lines
  bool joinedText_ = false;    // text other than blanks came after a dropped line break
  bool valueJoinedText_ = false;  // the same, while the open value spanned it
  bool outOfPlace_ = false;    // a value that spanned line breaks closed out of place
  std::uint64_t line_ = 1;        // the export's line being read
  std::uint64_t lineStart_ = 1;   // the export's line where the line being written began
  std::uint64_t scratchLine_ = 1;
  bool atTextEnd_ = false;
  platform::Utf8Check text_;  // of the bytes before the first Ctrl-Z
  CopyPassResult result_;
};

// Byte for byte: only CR and LF bytes can be dropped, so the pass goes from
// one to the next, copying the bytes between them whole.
CopyPassResult CopyBytes(platform::ByteFile& from, platform::ByteFile& to) {
  QuoteState state;
  bool atTextEnd = false;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  while (!to.Failed() && (size = from.Buffered(data)) > 0) {
    std::size_t i = 0;
    while (i < size) {
      const std::size_t stop =
          i + (atTextEnd ? platform::FindEither(data + i, size - i, kCR, kLF)
                         : platform::FindAnyOf(data + i, size - i, kCR, kLF, kTextEnd));
      state.Pass(data + i, data + stop);
      if (stop == size) {
        to.Write(data + i, stop - i);
        break;
      }
      if (data[stop] == kTextEnd) {
        // The text ends here for the import loop; for the quote rule a
        // Ctrl-Z is a byte like any other.
        state.TextEnd();
        state.Pass(data + stop, data + stop + 1);
        atTextEnd = true;
        to.Write(data + i, stop + 1 - i);
      } else {
        to.Write(data + i, stop - i);
        if (state.LineBreak(data[stop])) to.WriteByte(data[stop]);
      }
      i = stop + 1;
    }
    from.Skip(size);
  }
  return state.Result();
}

// Appends the UTF-8 form of a code point; `out` has room for four bytes.
std::size_t PutUtf8(std::uint32_t c, std::uint8_t* out) {
  if (c < 0x80) {
    out[0] = static_cast<std::uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// A UTF-16 export, its mark already read: each character written as UTF-8,
// under the same quote rule. A unit left alone (half a surrogate pair, or an
// odd last byte) becomes U+FFFD.
CopyPassResult CopyUtf16(platform::ByteFile& from, platform::ByteFile& to, bool bigEndian) {
  static const std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
  to.Write(kUtf8Mark, sizeof kUtf8Mark);
  QuoteState state;
  bool atTextEnd = false;
  std::uint32_t highSurrogate = 0;
  auto put = [&](std::uint32_t c) {
    std::uint8_t bytes[4];
    std::size_t n = PutUtf8(c, bytes);
    if (c == kCR || c == kLF) {
      if (state.LineBreak(bytes[0])) to.WriteByte(bytes[0]);
      return;
    }
    if (c == kTextEnd && !atTextEnd) {
      state.TextEnd();
      atTextEnd = true;
    }
    state.Pass(bytes, bytes + n);
    to.Write(bytes, n);
  };
  while (!to.Failed() && !from.Eof()) {
    std::uint8_t first = from.ReadByte();
    if (from.Eof()) {
      put(kReplacement);
      break;
    }
    std::uint8_t second = from.ReadByte();
    std::uint32_t unit = bigEndian ? (first << 8 | second) : (second << 8 | first);
    if (highSurrogate) {
      if (unit >= 0xDC00 && unit < 0xE000) {
        put(0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
        highSurrogate = 0;
        continue;
      }
      put(kReplacement);
      highSurrogate = 0;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      highSurrogate = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      put(kReplacement);
    } else {
      put(unit);
    }
  }
  if (highSurrogate) put(kReplacement);
  return state.Result();
}

}  // namespace

std::uint64_t CopyPassResult::ExportLine(std::uint64_t scratchLine) const {
  // The last joined line at or before it: the lines after a joined line
  // follow the export's lines after its last one.
  auto after = std::upper_bound(
      joinedLines.begin(), joinedLines.end(), scratchLine,
      [](std::uint64_t line, const JoinedLine& joined) { return line < joined.scratchLine; });
  if (after == joinedLines.begin()) return scratchLine;
  const JoinedLine& joined = *(after - 1);
  if (joined.scratchLine == scratchLine) return joined.firstLine;
  return joined.lastLine + (scratchLine - joined.scratchLine);
}

const CopyPassResult::JoinedLine* CopyPassResult::Joined(std::uint64_t scratchLine) const {
  auto it = std::lower_bound(
      joinedLines.begin(), joinedLines.end(), scratchLine,
      [](const JoinedLine& joined, std::uint64_t line) { return joined.scratchLine < line; });
  return it != joinedLines.end() && it->scratchLine == scratchLine ? &*it : nullptr;
}

CopyPassResult CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to) {
  const std::uint8_t* data = nullptr;
  if (from.Buffered(data) >= 2) {
    if (data[0] == 0xFF && data[1] == 0xFE) {
      from.Skip(2);
      return CopyUtf16(from, to, false);
    }
    if (data[0] == 0xFE && data[1] == 0xFF) {
      from.Skip(2);
      return CopyUtf16(from, to, true);
    }
  }
  return CopyBytes(from, to);
}
