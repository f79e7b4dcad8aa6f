#include "conversion/copypass.h"

#include <utility>

#include "conversion/quotemachine.h"
#include "export/layout.h"
#include "export/linevalues.h"
#include "platform/bytesearch.h"
#include "platform/utf8check.h"

namespace {

constexpr std::uint8_t kLF = 0x0A;
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kTextEnd = 26;  // Ctrl-Z

bool Blank(const std::uint8_t* begin, const std::uint8_t* end) {
  return linevalues::IsBlank(reinterpret_cast<const char*>(begin),
                             static_cast<std::size_t>(end - begin));
}

// The pass's accounts of the lines: the export's line numbers, as a text
// editor counts them (CR LF, a lone CR and a lone LF each end one), and the
// scratch file's lines that join several of them, with how their values
// ended. Kept up to the first Ctrl-Z, where the text ends for the import
// loop.
class LineAccount {
 public:
  // Bytes of the line now being written, none of them CR or LF.
  void Text(const std::uint8_t* begin, const std::uint8_t* end) {
    afterCR_ = false;
    if (droppedBreak_ && !atTextEnd_ && !Blank(begin, end)) {
      valueJoinedText_ |= spanning_;
    }
  }

  // A CR or LF byte of the export. True when it ends the same line as the
  // CR before it.
  bool Break(std::uint8_t b) {
    const bool sameLineEnd = b == kLF && afterCR_;
    if (!sameLineEnd) ++line_;
    afterCR_ = b == kCR;
    return sameLineEnd;
  }

  // The line break just counted is inside an open quoted value, which
  // takes it in; the pass drops it.
  void BreakDropped() { spanning_ = droppedBreak_ = true; }

  // A quoted value closed; `outOfPlace` when text followed its quote.
  void ValueClosed(bool outOfPlace) {
    if (spanning_ && outOfPlace) outOfPlace_ = true;
    spanning_ = valueJoinedText_ = false;
  }

  // The scratch file's line ends, with the line break just counted.
  void LineEnded() {
    if (droppedBreak_ && !atTextEnd_) joined_.Add(scratchLine_, line_ - 1, outOfPlace_);
    ++scratchLine_;
    spanning_ = valueJoinedText_ = droppedBreak_ = outOfPlace_ = false;
  }

  // The text ends inside the line now being written, `valueOpen` when a
  // quoted value is open there. One whose line breaks were followed by
  // text took in the lines after it; one that swallowed only the last line
  // breaks joined nothing, and leaves only a line with a value still open.
  void TextEnded(bool valueOpen) {
    if (atTextEnd_) return;
    if (droppedBreak_) {
      if (valueOpen && valueJoinedText_)
        joined_.Add(scratchLine_, 0, true);
      else
        joined_.Add(scratchLine_, line_, outOfPlace_);
    }
    atTextEnd_ = true;
  }

  JoinedLines TakeJoinedLines() { return std::move(joined_); }

 private:
  bool afterCR_ = false;
  bool spanning_ = false;         // the open value took in a line break
  bool droppedBreak_ = false;     // the line now being written joins lines
  bool valueJoinedText_ = false;  // text other than blanks came after a line break the open value took in
  bool outOfPlace_ = false;       // a value that spanned line breaks closed out of place
  bool atTextEnd_ = false;
  std::uint64_t line_ = 1;  // the export's line being read
  std::uint64_t scratchLine_ = 1;
  JoinedLines joined_;
};

// The pass over the export's bytes, in the export's order: the header line
// gives the separator, and ends at its first line break whatever its
// quotes, so that no header can swallow the export; after it the quote
// machine says which line breaks are inside quoted values. The accounts
// are kept around them.
class CopyState {
 public:
  // The bytes [begin, end) of one line, none of them CR or LF, and none a
  // Ctrl-Z before the first has passed.
  void Pass(const std::uint8_t* begin, const std::uint8_t* end) {
    if (begin == end) return;
    if (!atTextEnd_) text_.Take(begin, static_cast<std::size_t>(end - begin));
    lines_.Text(begin, end);
    if (inHeader_)
      header_.Take(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    else
      quotes_.Take(begin, end, Closed());
  }

  // The first Ctrl-Z: what the pass tells is taken here. For the quote rule
  // it is a byte like any other.
  void TextEnd() {
    lines_.TextEnded(!inHeader_ && quotes_.InQuotedValue());
    atTextEnd_ = true;
  }
  bool AtTextEnd() const { return atTextEnd_; }

  // A CR or LF byte: whether it is written.
  bool LineBreak(std::uint8_t b) {
    if (!atTextEnd_) text_.Take(&b, 1);
    const bool sameLineEnd = lines_.Break(b);
    if (!inHeader_ && quotes_.InQuotedValue()) {
      lines_.BreakDropped();
      return false;
    }
    if (sameLineEnd) return true;  // the line ended at the CR before
    if (inHeader_) {
      inHeader_ = false;
      quotes_ = QuoteMachine(static_cast<std::uint8_t>(header_.Separator()));
    } else {
      quotes_.EndLine(Closed());
    }
    lines_.LineEnded();
    return true;
  }

  CopyPassResult Result() {
    TextEnd();
    CopyPassResult result;
    result.joinedLines = lines_.TakeJoinedLines();
    result.utf8 = text_.IsUtf8();
    return result;
  }

 private:
  // The quote machine tells the accounts of each value it closes.
  struct ValueClosed {
    LineAccount* lines;
    void operator()(bool outOfPlace) const { lines->ValueClosed(outOfPlace); }
  };
  ValueClosed Closed() { return ValueClosed{&lines_}; }

  bool inHeader_ = true;
  HeaderSeparator header_;
  QuoteMachine quotes_;
  LineAccount lines_;
  bool atTextEnd_ = false;
  platform::Utf8Check text_;  // of the bytes before the first Ctrl-Z
};

// The next `size` bytes of the text, as they are written: only CR and LF
// bytes can be dropped, so the pass goes from one to the next, copying the
// bytes between them whole.
void CopyPiece(CopyState& state, const std::uint8_t* data, std::size_t size,
               platform::ByteFile& to) {
  std::size_t i = 0;
  while (i < size) {
    const std::size_t stop =
        i + (state.AtTextEnd() ? platform::FindEither(data + i, size - i, kCR, kLF)
                               : platform::FindAnyOf(data + i, size - i, kCR, kLF, kTextEnd));
    state.Pass(data + i, data + stop);
    if (stop == size) {
      to.Write(data + i, stop - i);
      break;
    }
    if (data[stop] == kTextEnd) {
      // The text ends here for the import loop; for the quote rule a
      // Ctrl-Z is a byte like any other.
      if (!state.AtTextEnd()) state.TextEnd();
      state.Pass(data + stop, data + stop + 1);
      to.Write(data + i, stop + 1 - i);
    } else {
      to.Write(data + i, stop - i);
      if (state.LineBreak(data[stop])) to.WriteByte(data[stop]);
    }
    i = stop + 1;
  }
}

// Byte for byte, a buffer of the export at a time.
CopyPassResult CopyBytes(platform::ByteFile& from, platform::ByteFile& to) {
  CopyState state;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  while (!to.Failed() && (size = from.Buffered(data)) > 0) {
    CopyPiece(state, data, size, to);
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

// A UTF-16 export, its mark already read: its characters turned into UTF-8
// a piece at a time, and each piece copied as a UTF-8 export's bytes are
// (CR, LF and Ctrl-Z are the same single bytes there). A unit left alone
// (half a surrogate pair, or an odd last byte) becomes U+FFFD.
CopyPassResult CopyUtf16(platform::ByteFile& from, platform::ByteFile& to, bool bigEndian) {
  to.Write(reinterpret_cast<const std::uint8_t*>(platform::kUtf8Mark), platform::kUtf8MarkSize);
  CopyState state;
  std::uint8_t piece[4096];
  std::size_t filled = 0;
  std::uint32_t highSurrogate = 0;
  auto put = [&](std::uint32_t c) {
    if (sizeof piece - filled < 4) {
      CopyPiece(state, piece, filled, to);
      filled = 0;
    }
    filled += PutUtf8(c, piece + filled);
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
  CopyPiece(state, piece, filled, to);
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
