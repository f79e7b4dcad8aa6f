#include "conversion/copypass.h"

#include <cstring>

#include "platform/bytesearch.h"

namespace {

constexpr std::uint8_t kQuote = '"';
constexpr std::uint8_t kLF = 0x0A;
constexpr std::uint8_t kCR = 0x0D;

// Whether [begin, end) holds an odd number of quotes. Eight bytes at a time:
// each word's quote bytes become set high bits, which cancel in pairs.
bool OddQuotes(const std::uint8_t* begin, const std::uint8_t* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t marks = 0;
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t word;
    std::memcpy(&word, begin, 8);
    std::uint64_t x = word ^ (kOnes * kQuote);  // a quote byte becomes zero
    marks ^= ~(((x & kLow7) + kLow7) | x | kLow7);
  }
  bool odd = __builtin_parityll(marks);
  for (; begin < end; ++begin) odd ^= *begin == kQuote;
  return odd;
}

}  // namespace

// Byte for byte: outside quotes every byte is written and a quote then opens
// a value; inside, a quote closes it and every byte but CR and LF is written.
// Only CR and LF bytes can be dropped, so the pass goes from one to the next,
// copying the bytes between them whole and keeping the quote flag by the
// number of quotes among them: the same result as single reads and writes.
void CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to) {
  // Not reset at line ends: one unmatched quote makes every later line
  // break count as inside a value. A doubled quote inside a value turns the
  // flag off and at once on again, so the rest of the value stays inside.
  bool inQuotes = false;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  while (!to.Failed() && (size = from.Buffered(data)) > 0) {
    std::size_t i = 0;
    while (i < size) {
      std::size_t lineBreak = i + platform::FindEither(data + i, size - i, kCR, kLF);
      inQuotes ^= OddQuotes(data + i, data + lineBreak);
      to.Write(data + i, lineBreak - i);
      if (lineBreak == size) break;
      if (!inQuotes) to.WriteByte(data[lineBreak]);
      i = lineBreak + 1;
    }
    from.Skip(size);
  }
}
