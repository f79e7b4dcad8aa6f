// Reads one line of an export into its values, in their order: the one
// reader of header lines and contact lines.
//
// A value that begins with a double quote runs to the next quote that is not
// doubled; a doubled quote inside it stands for one quote, and a separator
// inside it belongs to it. Any other value is bare: it runs to the next
// separator or the line's end. A line that begins with the separator has an
// empty first value; a line that ends with one has an empty last value; an
// empty line has no values.
//
// Three shapes end the reading of a line: a bare value holding a double
// quote (a blank before a quote, say), a quoted value with text between its
// closing quote and the next separator (the value itself is still read), and
// a quote that never closes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bytesearch.h"

namespace linevalues {

constexpr char kQuote = '"';

// One value as it stands on the line: its text between the quotes, and
// whether that holds doubled quotes.
struct Value {
  const char* text;
  std::size_t length;
  bool escaped;

  bool Empty() const { return length == 0; }

  // Gives the value to `slot`, doubled quotes as one. The record is emptied
  // before each line: appending to an empty text is the cheaper way to fill
  // it.
  void CopyTo(std::string& slot) const {
    if (!escaped) {
      if (slot.empty())
        slot.append(text, length);
      else
        slot.assign(text, length);
      return;
    }
    slot.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    std::size_t from = 0;
    while (from < length) {
      const std::size_t quote = from + platform::FindByte(bytes + from, length - from, kQuote);
      slot.append(text + from, quote - from);
      if (quote == length) break;
      slot.push_back(kQuote);
      from = quote + 2;
    }
  }
  std::string Text() const {
    std::string out;
    CopyTo(out);
    return out;
  }
};

// Reads at most `most` values of the line, calling visit(column, value) for
// each in its order. Answers how much of the line was read: up to the end of
// the last value read, less the separator after it; where a shape ended the
// reading, up to that shape (past the opening quote of a quote that never
// closes).
template <typename Visit>
std::size_t ReadValues(const std::string& line, char separator, std::size_t most, Visit&& visit) {
  const char* text = line.c_str();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const std::size_t size = line.size();
  auto findQuote = [&](std::size_t from) {
    return from + platform::FindByte(bytes + from, size - from, kQuote);
  };
  if (size == 0 || most == 0) return 0;
  // The text ends in a NUL, which is neither a quote nor a separator: the
  // byte after a value, or after a quote that is not the last byte, can be
  // looked at without a length check.
  std::size_t pos = 0, consumed = 0, column = 0;
  for (;;) {
    Value value;
    if (text[pos] == kQuote) {
      const std::size_t begin = pos + 1;
      std::size_t close = begin;
      bool escaped = false;
      // Most values of an export are empty ("") and need no search.
      if (text[begin] != kQuote || text[begin + 1] == kQuote) {
        close = findQuote(begin);
        while (close < size && text[close + 1] == kQuote) {
          escaped = true;
          close = findQuote(close + 2);
        }
        if (close >= size) return begin;
      }
      value = Value{text + begin, close - begin, escaped};
      consumed = close + 1;
    } else {
      consumed = pos + platform::FindEither(bytes + pos, size - pos,
                                            static_cast<std::uint8_t>(separator), kQuote);
      if (text[consumed] == kQuote) return pos;
      value = Value{text + pos, consumed - pos, false};
    }
    visit(column, value);
    // Text after a closing quote ends the reading with this value.
    if (text[consumed] != separator || ++column == most) return consumed;
    pos = consumed + 1;
  }
}

// All values of the line.
template <typename Visit>
std::size_t ReadValues(const std::string& line, char separator, Visit&& visit) {
  return ReadValues(line, separator, static_cast<std::size_t>(-1), visit);
}

}  // namespace linevalues
