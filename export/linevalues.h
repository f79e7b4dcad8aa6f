// Reads one line of an export into its values, in their order: the one
// reader of header lines and contact lines. The copy pass keeps to the same
// quote rule (conversion/copypass.cpp), so that a line it writes is a line
// this reads.
//
// The quote rule, as a spreadsheet reads a line:
// - a double quote opens a quoted value only as the value's first byte;
//   a separator inside a quoted value belongs to it;
// - inside a quoted value a doubled quote stands for one quote, and any
//   other quote closes the value;
// - text after a closing quote, up to the next separator, joins the value
//   as it stands ("Ac"me" reads Acme");
// - in a bare value a quote is an ordinary byte (12" Pipes, O"Lee").
// A line that begins with the separator has an empty first value; a line
// that ends with one has an empty last value; an empty line has no values.
//
// A line is damaged when a quote closed a value before its end (text
// followed it), or a quoted value is still open at the line's end (only the
// export's last line can hold one: the copy pass joins the others).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bytesearch.h"

namespace linevalues {

constexpr char kQuote = '"';

// Spaces and tabs alone, or nothing: a value, or a line, that holds no text.
inline bool IsBlank(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t') return false;
  return true;
}

// Drops the spaces at both ends of the `length` bytes at `text` (tabs
// stay), as a name of the header and a bare value read by names are taken.
inline void TrimSpaces(const char*& text, std::size_t& length) {
  while (length > 0 && text[0] == ' ') {
    ++text;
    --length;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
}

// One value as it stands on the line: its text between the quotes (or the
// whole bare value), whether that holds doubled quotes, and the text after
// a closing quote that joins it.
struct Value {
  const char* text;
  std::size_t length;
  bool escaped;
  bool quoted;
  const char* tail;
  std::size_t tailLength;

  bool Empty() const { return length == 0 && tailLength == 0; }

  // Gives the value to `slot`, doubled quotes as one. The record is emptied
  // before each line: appending to an empty text is the cheaper way to fill
  // it.
  void CopyTo(std::string& slot) const {
    if (!escaped) {
      if (slot.empty())
        slot.append(text, length);
      else
        slot.assign(text, length);
    } else {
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
    if (tailLength) slot.append(tail, tailLength);
  }
  std::string Text() const {
    std::string out;
    CopyTo(out);
    return out;
  }
  // A bare value without the spaces at both ends.
  Value TrimmedOfSpaces() const {
    Value v = *this;
    TrimSpaces(v.text, v.length);
    return v;
  }
  bool Blank() const { return IsBlank(text, length) && IsBlank(tail, tailLength); }
};

// Reads at most `most` values of the line, calling visit(column, value) for
// each in its order. Answers how much of the line was read: up to the end of
// the last value read, less the separator after it. `damaged`, when given,
// is set when a value read is damaged.
template <typename Visit>
std::size_t ReadValues(const std::string& line, char separator, std::size_t most, Visit&& visit,
                       bool* damaged = nullptr) {
  const char* text = line.c_str();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  const std::size_t size = line.size();
  auto find = [&](std::size_t from, char b) {
    return from + platform::FindByte(bytes + from, size - from, static_cast<std::uint8_t>(b));
  };
  if (size == 0 || most == 0) return 0;
  // The text ends in a NUL, which is neither a quote nor a separator: the
  // byte after a value, or after a quote that is not the last byte, can be
  // looked at without a length check.
  std::size_t pos = 0, consumed = 0, column = 0;
  for (;;) {
    Value value{text + pos, 0, false, false, nullptr, 0};
    if (text[pos] == kQuote) {
      const std::size_t begin = pos + 1;
      std::size_t close = begin;
      bool escaped = false;
      // Most values of an export are empty ("") and need no search.
      if (text[begin] != kQuote || text[begin + 1] == kQuote) {
        close = find(begin, kQuote);
        while (close < size && text[close + 1] == kQuote) {
          escaped = true;
          close = find(close + 2, kQuote);
        }
      }
      value = Value{text + begin, std::min(close, size) - begin, escaped, true, nullptr, 0};
      if (close >= size) {
        // Still open at the line's end.
        if (damaged) *damaged = true;
        consumed = size;
      } else {
        consumed = close + 1;
        if (text[consumed] != separator && consumed < size) {
          // Text after the closing quote joins the value as it stands.
          if (damaged) *damaged = true;
          const std::size_t end = find(consumed, separator);
          value.tail = text + consumed;
          value.tailLength = end - consumed;
          consumed = end;
        }
      }
    } else {
      consumed = find(pos, separator);
      value.length = consumed - pos;
    }
    visit(column, value);
    if (consumed >= size || ++column == most) return consumed;
    pos = consumed + 1;
  }
}

// All values of the line.
template <typename Visit>
std::size_t ReadValues(const std::string& line, char separator, Visit&& visit,
                       bool* damaged = nullptr) {
  return ReadValues(line, separator, static_cast<std::size_t>(-1), visit, damaged);
}

}  // namespace linevalues
