#include "conversion/copypass.h"

#include <cstring>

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

// The quote flag and where the export's lines end: CR LF, a lone CR and a
// lone LF each end one line. Not reset at line ends: one unmatched quote
// makes every later line break count as inside a value. A doubled quote
// inside a value turns the flag off and at once on again, so the rest of
// the value stays inside.
//
// What the pass tells is taken at the first Ctrl-Z, where the text ends for
// the import loop; the copy goes on under the same rule after it.
struct QuoteState {
  bool inQuotes = false;
  bool afterCR = false;
  // Text other than blanks came after a line break that was dropped: the
  // line now being written joins lines of the export.
  bool joined = false;
  std::uint64_t line = 1;  // the export's line being read
  // The line after the last line break written: where the line now being
  // written began in the export.
  std::uint64_t lineStart = 1;
  bool atTextEnd = false;  // a Ctrl-Z has passed; `told` holds the result
  CopyPassResult told;
  platform::Utf8Check text;  // of the bytes before the first Ctrl-Z

  // After the bytes [begin, end) of one line, none of them CR or LF, and
  // none a Ctrl-Z before the first has passed.
  void Pass(const std::uint8_t* begin, const std::uint8_t* end) {
    if (begin == end) return;
    if (!atTextEnd) text.Take(begin, static_cast<std::size_t>(end - begin));
    if (!joined && !atTextEnd && line != lineStart && !Blank(begin, end)) joined = true;
    afterCR = false;
    inQuotes ^= platform::OddCount(begin, static_cast<std::size_t>(end - begin), kQuote);
  }
  // The first Ctrl-Z: what the pass tells is taken here.
  void TextEnd() {
    told = Told(inQuotes, joined);
    atTextEnd = true;
    afterCR = false;
  }
  // A CR or LF byte: whether it is written.
  bool LineBreak(std::uint8_t b) {
    if (!atTextEnd) text.Take(&b, 1);
    if (b == kCR || !afterCR) ++line;
    afterCR = b == kCR;
    if (inQuotes) return false;
    lineStart = line;
    joined = false;
    return true;
  }
  CopyPassResult Told(bool endsInQuotes, bool joinedLines) const {
    CopyPassResult result;
    if (endsInQuotes && joinedLines) {
      result.linesMerged = true;
      result.mergedFromLine = lineStart;
    }
    result.utf8 = text.IsUtf8();
    return result;
  }
  CopyPassResult Result() const { return atTextEnd ? told : Told(inQuotes, joined); }
};

// Byte for byte: outside quotes every byte is written and a quote then opens
// a value; inside, a quote closes it and every byte but CR and LF is written.
// Only CR and LF bytes can be dropped, so the pass goes from one to the next,
// copying the bytes between them whole and keeping the quote flag by the
// number of quotes among them: the same result as single reads and writes.
CopyPassResult CopyBytes(platform::ByteFile& from, platform::ByteFile& to) {
  QuoteState state;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  while (!to.Failed() && (size = from.Buffered(data)) > 0) {
    std::size_t i = 0;
    while (i < size) {
      const std::size_t stop =
          i + (state.atTextEnd ? platform::FindEither(data + i, size - i, kCR, kLF)
                               : platform::FindAnyOf(data + i, size - i, kCR, kLF, kTextEnd));
      state.Pass(data + i, data + stop);
      if (stop == size) {
        to.Write(data + i, stop - i);
        break;
      }
      if (data[stop] == kTextEnd) {
        state.TextEnd();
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
  std::uint32_t highSurrogate = 0;
  auto put = [&](std::uint32_t c) {
    std::uint8_t bytes[4];
    std::size_t n = PutUtf8(c, bytes);
    if (c == kCR || c == kLF) {
      if (state.LineBreak(bytes[0])) to.WriteByte(bytes[0]);
      return;
    }
    if (c == kTextEnd && !state.atTextEnd) {
      state.TextEnd();
      to.Write(bytes, n);
      return;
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
