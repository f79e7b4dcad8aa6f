#include "export/scanner.h"

#include "export/columns.h"
#include "platform/bytesearch.h"

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr int kLastSlot = slots::kLastScanned;
constexpr int kDirServerSlot = slots::kDirectoryServer;

// Puts a value into its slot. The import loop empties the record before each
// line, and appending to an empty text is the cheaper way to fill it.
void Store(std::string& slot, const char* value, std::size_t length) {
  if (slot.empty())
    slot.append(value, length);
  else
    slot.assign(value, length);
}

// Walks one line by index; the consumed prefix is erased once, at the end.
// The position never passes the line's end, where a std::string holds a NUL:
// looking one byte ahead for a comma or a quote needs no length check.
class LineCursor {
 public:
  explicit LineCursor(const std::string& line) : text_(line.c_str()), size_(line.size()) {}

  std::size_t Position() const { return pos_; }
  bool At(char c) const { return text_[pos_] == c; }
  void Skip() {
    if (pos_ < size_) ++pos_;
  }
  // Passes the comma or quote that At has just found, so never the end.
  void Pass() { ++pos_; }

  // Reads a value whose opening quote has just been passed. A closing quote
  // is a quote not followed by another quote; a doubled quote stands for one
  // quote of the value. A non-empty value goes to the slot; an empty one
  // leaves the slot as it was. False when the value has no closing quote:
  // then nothing is consumed and the slot is not touched.
  bool ReadValue(std::string& slot) {
    const std::size_t start = pos_;
    // Most values of an export are empty: no search for those.
    if (text_[start] == kQuote && !IsDoubled(start)) {
      pos_ = start + 1;
      return true;
    }
    return ReadFilledValue(slot);
  }

 private:
  bool ReadFilledValue(std::string& slot) {
    const std::size_t start = pos_;
    const char* quote = FindQuote(start);
    if (!quote) return false;
    std::size_t at = static_cast<std::size_t>(quote - text_);
    if (!IsDoubled(at)) {
      if (at > start) Store(slot, text_ + start, at - start);
      pos_ = at + 1;
      return true;
    }
    return ReadEscapedValue(slot);
  }


 private:
  const char* FindQuote(std::size_t from) const {
    if (from >= size_) return nullptr;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_ + from);
    std::size_t at = platform::FindByte(bytes, size_ - from, kQuote);
    return at < size_ - from ? text_ + from + at : nullptr;
  }
  bool IsDoubled(std::size_t quoteAt) const {
    return text_[quoteAt + 1] == kQuote;
  }

  // The slower path for a value holding doubled quotes: find its closing
  // quote first, so that a value without one leaves the slot untouched.
  bool ReadEscapedValue(std::string& slot) {
    std::size_t close = pos_;
    for (;;) {
      const char* quote = FindQuote(close);
      if (!quote) return false;
      close = static_cast<std::size_t>(quote - text_);
      if (!IsDoubled(close)) break;
      close += 2;
    }
    slot.clear();
    std::size_t from = pos_;
    while (from < close) {
      std::size_t at = static_cast<std::size_t>(FindQuote(from) - text_);
      if (at >= close) at = close;
      slot.append(text_ + from, at - from);
      if (at == close) break;
      slot.push_back(kQuote);
      from = at + 2;
    }
    pos_ = close + 1;
    return true;
  }

  const char* text_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace

void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer) {
  LineCursor cursor(line);

  // The first character is taken for the opening quote of the first value
  // and never looked at.
  cursor.Skip();
  bool unterminated = !cursor.ReadValue(record[0]);

  for (int slot = 1; slot <= kLastSlot; ++slot) {
    if (slot == kDirServerSlot && !dirServer) continue;
    if (cursor.At(kComma)) cursor.Pass();
    // After a value that runs to the end of the line no later value can
    // begin; a value that is unquoted, or has a blank before its quote,
    // stops the scan in effect, as the cursor never moves again.
    if (unterminated || !cursor.At(kQuote)) continue;
    cursor.Pass();
    unterminated = !cursor.ReadValue(record[slot]);
  }

  line.erase(0, cursor.Position());
}
