#include "conversion/copypass.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "conversion/quotemachine.h"
#include "conversion/records.h"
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

// Bytes added to a string, as one copy.
void Append(std::string& to, const std::uint8_t* begin, const std::uint8_t* end) {
  to.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

// The pass's accounts of the lines: the export's line numbers, as a text
// editor counts them (CR LF, a lone CR and a lone LF each end one), and the
// scratch file's lines that join several of them, with how their values
// ended. Kept up to the first Ctrl-Z, where the text ends for the import
// loop. Small and copied whole: the pass keeps it as it was at the start of
// a line it may read again.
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

  // The open quoted value took in a line break before this one, and has
  // not closed since: the line just ended began and ended inside it.
  bool Spanning() const { return spanning_; }

  // The line break just counted is inside an open quoted value, which
  // takes it in; the pass drops it.
  void BreakDropped() { spanning_ = droppedBreak_ = true; }

  // A quoted value closed; `outOfPlace` when text followed its quote.
  void ValueClosed(bool outOfPlace) {
    if (spanning_ && outOfPlace) outOfPlace_ = true;
    spanning_ = valueJoinedText_ = false;
  }

  // A line inside the open value read as a contact line, and was not read
  // again: the value may hold contacts.
  void InnerContactLine() { mayHoldContacts_ = true; }

  // The scratch file's line ends, with the line break just counted.
  void LineEnded(JoinedLines& joined) {
    if (droppedBreak_ && !atTextEnd_)
      joined.Add(scratchLine_, line_ - 1, outOfPlace_, mayHoldContacts_);
    ++scratchLine_;
    spanning_ = valueJoinedText_ = droppedBreak_ = outOfPlace_ = mayHoldContacts_ = false;
  }

  // The text ends inside the line now being written, `valueOpen` when a
  // quoted value is open there. One whose line breaks were followed by
  // text took in the lines after it; one that swallowed only the last line
  // breaks joined nothing, and leaves only a line with a value still open.
  void TextEnded(bool valueOpen, JoinedLines& joined) {
    if (atTextEnd_) return;
    if (droppedBreak_) {
      if (valueOpen && valueJoinedText_)
        joined.Add(scratchLine_, 0, true);
      else
        joined.Add(scratchLine_, line_, outOfPlace_, mayHoldContacts_);
    }
    atTextEnd_ = true;
  }

  // The export's line being read.
  std::uint64_t Line() const { return line_; }

 private:
  bool afterCR_ = false;
  bool spanning_ = false;         // the open value took in a line break
  bool droppedBreak_ = false;     // the line now being written joins lines
  bool valueJoinedText_ = false;  // text other than blanks came after a line break the open value took in
  bool outOfPlace_ = false;       // a value that spanned line breaks closed out of place
  bool mayHoldContacts_ = false;  // a line inside such a value read as a contact line
  bool atTextEnd_ = false;
  std::uint64_t line_ = 1;  // the export's line being read
  std::uint64_t scratchLine_ = 1;
};

// The most of a quoted value's bytes held back to be read again; past it
// the value stays one.
constexpr std::size_t kHeldMost = std::size_t{1} << 20;

// Where the pass's bytes go: the scratch file, or, while a damaged stretch
// is read, a buffer of the pass's own, so that what the pass takes back of
// a line it reads again never depends on where the file's buffer ends.
class Output {
 public:
  explicit Output(platform::ByteFile& file) : file_(&file) {}

  void Write(const std::uint8_t* p, std::size_t n) {
    if (buffering_)
      Append(buffer_, p, p + n);
    else
      file_->Write(p, n);
  }

  // Takes back the last `count` bytes written since the buffer was last
  // emptied; false, with nothing taken back, where they are not all there.
  bool Unwrite(std::size_t count) {
    if (!buffering_ || count > buffer_.size()) return false;
    buffer_.resize(buffer_.size() - count);
    return true;
  }

  // From here on into the buffer.
  void Buffer() { buffering_ = true; }

  // What the buffer holds is written; it goes on buffering.
  void Flush() {
    file_->Write(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
    buffer_.clear();
  }

  std::size_t Buffered() const { return buffer_.size(); }

  // What the buffer holds is written, and from here on into the file.
  void Direct() {
    Flush();
    buffering_ = false;
  }

 private:
  platform::ByteFile* file_;
  std::string buffer_;
  bool buffering_ = false;
};

// The pass over the export's bytes, in the export's order: the header line
// gives the separator, and ends at its first line break whatever its
// quotes, so that no header can swallow the export; after it the quote
// machine says which line breaks are inside quoted values. The accounts
// are kept around them.
//
// From the first line break a quoted value takes in to the end of its
// scratch line, what the pass writes is held back with the export's bytes
// it came from, so that the line where a stray quote stands can be read
// again: the state of the pass at the start of each line is kept for it.
// What stood before that first line break is written at once; it reads the
// same either way, having no line break.
class CopyState {
 public:
  explicit CopyState(Output& to) : to_(&to) {}

  // Whether a quote out of place may be read as a stray one (see below),
  // or every quote as it stands. Changed only at rest.
  void ReadStrayQuotes(bool on) { rules_ = on; }

  // At the start of a line, outside any value, nothing held back and
  // nothing waiting: what comes next is read afresh.
  bool AtRest() const {
    return !inHeader_ && !holding_ && !stray_ && awaits_ == Awaits::kNothing &&
           !quotes_.InQuotedValue() && line_.empty();
  }

  // The value open now is past the bytes held back for it: a line inside
  // it that reads as a contact line is told from here on.
  void PastBound() {
    if (inHeader_ || !quotes_.InQuotedValue() || pastBound_) return;
    pastBound_ = true;
    pastBoundSeparators_ = 0;
  }

  // Bytes are held back to be read again: what was written before them
  // is not taken back.
  bool Holding() const { return holding_; }

  // Once the header's line has ended: its separator, and how many values
  // it holds, as the import loop reads its names.
  std::uint8_t Separator() const { return quotes_.Separator(); }
  std::size_t HeaderValues() const { return headerSeparators_ + 1; }

  // The next `size` bytes of the text.
  void Copy(const std::uint8_t* data, std::size_t size) {
    const std::size_t used = Feed(data, size);
    if (used < size || stray_) ReadAgain(std::string(data + used, data + size));
  }

  CopyPassResult Result() {
    while (EmptyValueStillOpen()) {
      stray_ = true;
      ReadAgain(std::string());
    }
    if (holding_) Commit();
    TextEnd();
    CopyPassResult result;
    result.joinedLines = std::move(joined_);
    result.utf8 = text_.IsUtf8();
    result.strayQuoteLines = std::move(strayLines_);
    result.strayQuotes = strayQuotes_;
    return result;
  }

 private:
  // The pass's state at the start of one of the export's lines, with where
  // the line begins among the bytes held back and what is written of them.
  struct LineStart {
    QuoteMachine quotes;
    LineAccount lines;
    platform::Utf8Check text;
    std::size_t held = 0, written = 0;
    std::uint64_t strayQuotes = 0;  // lines told so far
    std::uint64_t lastStrayLine = 0;
  };

  // Copies bytes until a stray quote is found at a line break, and returns
  // how many it took: all of them, or those up to that line break.
  std::size_t Feed(const std::uint8_t* data, std::size_t size);

  // The bytes [begin, end) of one line, none of them CR or LF, and none a
  // Ctrl-Z before the first has passed.
  void Pass(const std::uint8_t* begin, const std::uint8_t* end) {
    if (begin == end) return;
    if (!atTextEnd_) text_.Take(begin, static_cast<std::size_t>(end - begin));
    lines_.Text(begin, end);
    if (pastBound_) pastBoundSeparators_ += SeparatorsOfLine(begin, end, quotes_.Separator());
    if (inHeader_) {
      header_.Take(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
      if (headerLine_.size() < kHeldMost) Append(headerLine_, begin, end);
    } else {
      quotes_.Take(begin, end, Closed());
    }
  }

  void Write(const std::uint8_t* p, std::size_t n) {
    if (holding_)
      Append(written_, p, p + n);
    else
      to_->Write(p, n);
  }

  // The first Ctrl-Z: what the pass tells is taken here. For the quote rule
  // it is a byte like any other.
  void TextEnd() {
    lines_.TextEnded(!inHeader_ && quotes_.InQuotedValue(), joined_);
    atTextEnd_ = true;
  }

  // A CR or LF byte, already held back where bytes are: whether it is
  // written.
  bool LineBreak(std::uint8_t b);

  // How the value inside which the line just ended began closed on it: at
  // the first quote from `lineStart_` that is no doubled quote, found at
  // `at` from there.
  enum class Close {
    kNot,
    kInPlace,         // a separator or the line's end follows the quote
    kAfterSeparator,  // the quote comes right after a separator
    kAtLineStart,     // the line's first byte, text after it
    kTextAfter        // elsewhere, text after it
  };
  Close CloseOnLine(std::size_t& at) const {
    const char* begin = held_.data() + lineStart_.held;
    const char* end = held_.data() + held_.size() - 1;
    const char separator = static_cast<char>(quotes_.Separator());
    const char* p = FirstSingleQuote(begin, end);
    if (p == end) return Close::kNot;
    at = static_cast<std::size_t>(p - begin);
    const Close how = HowQuoteCloses(p, begin, end, separator);
    if (how == Close::kTextAfter && p == begin &&
        (p[-1] == static_cast<char>(kCR) || p[-1] == static_cast<char>(kLF)))
      return Close::kAtLineStart;
    return how;
  }

  // How the quote at `p`, among the bytes [begin, end) of a line inside a
  // quoted value, closes it: right after a separator, in its place (a
  // separator or the line's end after it), or with text after it.
  template <typename Byte>
  static Close HowQuoteCloses(const Byte* p, const Byte* begin, const Byte* end, Byte separator) {
    if (p > begin && p[-1] == separator) return Close::kAfterSeparator;
    if (p + 1 == end || p[1] == separator) return Close::kInPlace;
    return Close::kTextAfter;
  }

  // The first quote of [p, end), inside a quoted value, that is no doubled
  // quote: the one that closes it; `end` when none does.
  template <typename Byte>
  static const Byte* FirstSingleQuote(const Byte* p, const Byte* end) {
    for (; p < end; ++p) {
      if (*p != QuoteMachine::kQuote) continue;
      if (p + 1 == end || p[1] != QuoteMachine::kQuote) return p;
      ++p;  // a doubled quote
    }
    return end;
  }

  // Where in [begin, end), the rest of a line inside a quoted value, the
  // next quote stands that is no doubled quote and would close the value
  // out of place, text after it; `end` when the next closes it in place,
  // or right after a separator, or there is none.
  static const std::uint8_t* NextQuoteWithTextAfter(const std::uint8_t* begin,
                                                    const std::uint8_t* end,
                                                    std::uint8_t separator) {
    const std::uint8_t* p = FirstSingleQuote(begin, end);
    if (p == end || HowQuoteCloses(p, begin, end, separator) != Close::kTextAfter) return end;
    return p;
  }

  // Of the held bytes [from.held, end), inside a quoted value from `from`
  // on, the last (or the `first`) run of quotes of even length that a
  // separator or their end follows: one of its quotes was typed beside the
  // value's closing quote. The last but one of them is then to be read as
  // an ordinary character (`insideQuote_`, from `from`), and the last
  // closes the value.
  void DoubledClose(const LineStart& from, std::size_t end, bool first) {
    const char separator = static_cast<char>(quotes_.Separator());
    for (std::size_t i = from.held; i < end;) {
      if (held_[i] != QuoteMachine::kQuote) {
        ++i;
        continue;
      }
      std::size_t run = i;
      while (run < end && held_[run] == QuoteMachine::kQuote) ++run;
      if ((run - i) % 2 == 0 && (run == end || held_[run] == separator)) {
        insideQuote_ = run - 2 - from.held;
        againFrom_ = from;
        if (first) return;
      }
      i = run;
    }
  }

  // The held line that begins at `line` follows one line break, and a
  // quote before it.
  bool AfterQuoteAndLineBreak(std::size_t line) const {
    std::size_t at = line;
    if (at > 0 && held_[at - 1] == static_cast<char>(kLF)) --at;
    if (at > 0 && held_[at - 1] == static_cast<char>(kCR)) --at;
    return at < line && at > 0 && held_[at - 1] == static_cast<char>(QuoteMachine::kQuote);
  }

  // The bytes [begin, end) of a held line, none of them CR or LF, read as
  // a contact line.
  bool ContactLine(std::size_t begin, std::size_t end) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(held_.data());
    return SeparatorsOfLine(bytes + begin, bytes + end, quotes_.Separator()) >=
           contactSeparators_;
  }

  // What is held back is written; the value stays as it was read.
  void Commit() {
    to_->Write(reinterpret_cast<const std::uint8_t*>(written_.data()) + flushed_,
               written_.size() - flushed_);
    held_.clear();
    written_.clear();
    flushed_ = 0;
    holding_ = false;
    awaits_ = Awaits::kNothing;
    strayQuote_ = insideQuote_ = kNoStrayQuote;
    emptyValueAtEnd_ = emptyValueOpens_ = openedAtEmptyValue_ = false;
  }

  // The value read on from an empty one at its line's end, open still over
  // lines it took in, ends with the text or the export: it was no note.
  bool EmptyValueStillOpen() const {
    return holding_ && openedAtEmptyValue_ && quotes_.InQuotedValue() && lines_.Spanning();
  }

  // The line where the stray quote stands, and all after it, read again
  // with that quote an ordinary character, and then `rest`. A stray quote
  // found among them starts it again from that one's line.
  void ReadAgain(std::string rest);

  // The pass as it was at `from`, the bytes held back and written since
  // dropped; what was told after that point is told again as it is read
  // again.
  void GoBackTo(const LineStart& from) {
    awaits_ = Awaits::kNothing;
    closedOutOfPlace_ = false;
    quotes_ = from.quotes;
    lines_ = from.lines;
    text_ = from.text;
    held_.resize(from.held);
    written_.resize(from.written);
    lineStart_ = from;
    strayQuotes_ = from.strayQuotes;
    lastStrayLine_ = from.lastStrayLine;
    if (strayLines_.size() > strayQuotes_) strayLines_.resize(strayQuotes_);
  }

  LineStart Now() const {
    return LineStart{quotes_,       lines_,          text_, held_.size(), written_.size(),
                     strayQuotes_, lastStrayLine_};
  }

  // The quote machine tells the accounts of each value it closes.
  struct ValueClosed {
    LineAccount* lines;
    bool* outOfPlace;
    void operator()(bool out) const {
      lines->ValueClosed(out);
      *outOfPlace |= out;
    }
  };
  ValueClosed Closed() { return ValueClosed{&lines_, &closedOutOfPlace_}; }

  // The line ends at a line break that no quoted value takes in. When one
  // of its values, opened on it, closed right after a separator, with text
  // after its quote or at the line's end, that quote opened a value of the
  // line's own and the one that opened it was stray: read again at once
  // for the first, and for the second when the next line does not read as
  // a contact line. True when the line is to be read again now.
  bool StrayBeforeCloseAfterSeparator(std::string line);

  // The line of which [begin, end) are the last bytes, `line_` before them,
  // ends in a separator and a quote. Most lines of an export whose every
  // value is quoted close one at their end, after another quote.
  bool EndsInSeparatorAndQuote(const std::uint8_t* begin, const std::uint8_t* end) const {
    return FromLineEnd(begin, end, 1) == QuoteMachine::kQuote &&
           FromLineEnd(begin, end, 2) == quotes_.Separator();
  }

  // The same line ends in a separator and an empty quoted value, `,""`:
  // most lines of an export whose every value is quoted do, and so does one
  // where a quote was typed before the opening quote of a value that begins
  // with a line break (a note), which then closes at once.
  bool EndsInSeparatorAndEmptyValue(const std::uint8_t* begin, const std::uint8_t* end) const {
    return FromLineEnd(begin, end, 1) == QuoteMachine::kQuote &&
           FromLineEnd(begin, end, 2) == QuoteMachine::kQuote &&
           FromLineEnd(begin, end, 3) == quotes_.Separator();
  }

  // The line after the line break at `lineBreak` is known, from the bytes
  // up to `end`, to read as no lines of a note opened at the empty value's
  // second quote (see NoteGoesOn): its first quote that is no doubled quote
  // stands right after a separator or has text after it, as on nearly every
  // line of an export whose every value is quoted; or the text ends on it.
  // The line that ended in an empty value then need not wait.
  bool NextLineIsNoNote(const std::uint8_t* lineBreak, const std::uint8_t* end) const {
    const std::uint8_t* p = lineBreak + 1;
    if (*lineBreak == kCR) {
      if (p == end) return false;  // an LF may follow in the next piece
      if (*p == kLF) ++p;
    }
    const std::uint8_t* line = p;
    const std::uint8_t separator = quotes_.Separator();
    for (; p < end; ++p) {
      if (*p == kCR || *p == kLF) return false;
      if (*p == kTextEnd) return true;
      if (*p != QuoteMachine::kQuote) continue;
      if (p + 1 == end) return false;
      if (p[1] == QuoteMachine::kQuote) {
        ++p;  // a doubled quote
        continue;
      }
      const Close how = HowQuoteCloses(p, line, end, separator);
      if (how == Close::kAfterSeparator) return true;
      return how == Close::kTextAfter && p[1] != kCR && p[1] != kLF;
    }
    return false;
  }

  // The byte `k` places from the end of that line, or -1 before its start.
  int FromLineEnd(const std::uint8_t* begin, const std::uint8_t* end, std::size_t k) const {
    const std::size_t size = static_cast<std::size_t>(end - begin);
    if (k <= size) return end[-static_cast<std::ptrdiff_t>(k)];
    k -= size;
    return k <= line_.size() ? static_cast<std::uint8_t>(line_[line_.size() - k]) : -1;
  }

  // That line, ended in an empty quoted value, waits for the next line that
  // is not blank: where that one reads as the lines of a note (NoteGoesOn),
  // the value's second quote is read as an ordinary character inside it,
  // and the value goes on over the line break. Its bytes, written already,
  // are taken back while they wait in the file's buffer; where they have
  // left it, the line stays as it was read.
  void HoldEmptyValueAtEnd(const std::uint8_t* begin, const std::uint8_t* end);

  // The first line not blank after one that closed a value at its end
  // right after a separator ended: whether it reads as a contact line.
  bool NextLineIsContact() const;

  // The first line not blank after one that ended in an empty value, the
  // bytes [begin, end) held back, reads as the lines of a note that began
  // at the empty value's second quote: text that reads as no contact line,
  // or a closing quote in its place (not right after a separator, a
  // separator or the line's end after it) with no more values after it
  // than the header has, counted with those of the empty value's line. A
  // contact line that begins with a street of two lines, or one with a
  // quote typed at its start, reads otherwise.
  bool NoteGoesOn(const std::uint8_t* begin, const std::uint8_t* end) const;

  Output* to_;
  bool rules_ = false;  // quotes out of place may be read as stray ones
  bool inHeader_ = true;
  HeaderSeparator header_;
  std::string headerLine_;
  std::size_t headerSeparators_ = 0;
  std::size_t contactSeparators_ = 2;  // the fewest of a contact line
  bool contactLinesKnown_ = false;    // a contact line has that many
  QuoteMachine quotes_;
  LineAccount lines_;
  JoinedLines joined_;
  bool atTextEnd_ = false;
  platform::Utf8Check text_;  // of the bytes before the first Ctrl-Z

  std::string line_;  // the line being read, where it began in an earlier piece
  LineStart lineStart_, opening_;  // of the line being read, and of the open value's first
  bool holding_ = false;
  bool pastBound_ = false;  // the open value's bytes passed the bound
  std::size_t pastBoundSeparators_ = 0;  // then, of the line being read
  bool innerLines_ = false;  // the open value has had a line inside it
  bool stray_ = false;      // the open value's opening quote is stray
  bool closedOutOfPlace_ = false;  // on the line being read, text followed a closing quote
  // A line that closed a value at its end right after a separator waits
  // for the next line: from its own line break to the next line's end.
  enum class Awaits { kNothing, kOwnLineBreak, kNextLine } awaits_ = Awaits::kNothing;
  std::size_t strayQuote_ = kNoStrayQuote;  // found already, where it stands from `opening_`
  bool emptyValueAtEnd_ = false;     // the line waiting ended in an empty quoted value
  bool emptyValueOpens_ = false;     // such a value was read on, up to its line break
  bool openedAtEmptyValue_ = false;  // the spanning value is one read on from such a line
  // A quote inside the open value, where it stands from `lineStart_`, to be
  // read as an ordinary character.
  std::size_t insideQuote_ = kNoStrayQuote;
  LineStart againFrom_;  // where that is read again from
  LineStart previousLine_;  // of the line before the one being read, inside a held value
  static constexpr std::size_t kNoStrayQuote = static_cast<std::size_t>(-1);
  std::string held_;        // the export's bytes from `opening_`'s line...
  std::string written_;     // ...and what the pass made of them
  std::size_t flushed_ = 0;  // of `written_`, what was written before the hold
  std::vector<std::uint64_t> strayLines_;
  std::uint64_t strayQuotes_ = 0;    // the lines that held one
  std::uint64_t lastStrayLine_ = 0;  // the last of them
};

bool CopyState::LineBreak(std::uint8_t b) {
  if (!atTextEnd_) text_.Take(&b, 1);
  const bool sameLineEnd = lines_.Break(b);
  // The line began inside a value that took in a line break, and the value
  // closed on it, or closes at its end with a quote as its last byte.
  if (holding_ && !sameLineEnd && lineStart_.lines.Spanning() &&
      (!lines_.Spanning() || !quotes_.InQuotedValue())) {
    // A value with inner lines of text (a note, a street) stays one value
    // however it ends: only one that closes on the line after its own is
    // told stray by its close, right after a separator, or at the start of
    // a contact line when its own line ended in a quote (a closing quote
    // doubled by one typed beside it). Any other quote with text after it
    // was typed inside the value, and is read as an ordinary character,
    // where a contact line would show itself: the value then goes on, and
    // a contact line inside it still tells a stray quote. Where none would
    // (an export of one or two columns), the value closes out of place
    // there, and its lines are told as read as one contact.
    std::size_t at = 0;
    switch (CloseOnLine(at)) {
      case Close::kAfterSeparator:
        // With lines of text inside the value, a doubled quote before that
        // close, where a separator follows it, was its closing quote with
        // one typed beside it. Else one read on from an empty value at its
        // line's end was no note.
        if (innerLines_) DoubledClose(lineStart_, lineStart_.held + at, false);
        stray_ = !innerLines_ || insideQuote_ != kNoStrayQuote || openedAtEmptyValue_;
        break;
      case Close::kAtLineStart:
        if (!innerLines_ && AfterQuoteAndLineBreak(lineStart_.held) &&
            ContactLine(lineStart_.held, held_.size() - 1)) {
          stray_ = true;
          break;
        }
        [[fallthrough]];
      case Close::kTextAfter:
        if (contactLinesKnown_) {
          insideQuote_ = at;
          againFrom_ = lineStart_;
          stray_ = true;
        }
        break;
      case Close::kNot:
      case Close::kInPlace:
        break;
    }
    if (stray_) return false;
  }
  if (!inHeader_ && quotes_.InQuotedValue()) {
    const bool innerLine = lines_.Spanning();
    if (pastBound_ && !sameLineEnd) {
      // Past the bound the value is not read again, but a line inside it
      // that reads as a contact line is still told.
      if (innerLine && pastBoundSeparators_ >= contactSeparators_) lines_.InnerContactLine();
      pastBoundSeparators_ = 0;
    }
    lines_.BreakDropped();
    if (holding_ && !sameLineEnd) {
      if (!innerLine) {
        opening_ = lineStart_;
        innerLines_ = false;
        openedAtEmptyValue_ = emptyValueOpens_;
        emptyValueOpens_ = false;
      } else {
        // The whole line, though it is read from a quote on it read as an
        // ordinary character.
        std::size_t line = lineStart_.held;
        while (line > 0 && held_[line - 1] != static_cast<char>(kCR) &&
               held_[line - 1] != static_cast<char>(kLF))
          --line;
        stray_ = ContactLine(line, held_.size() - 1);
        // After lines of text, a contact line: where the line before, or
        // else this one, would end the value with a doubled quote and a
        // separator, that was its closing quote with one typed beside it;
        // else its opening quote was stray.
        if (stray_ && innerLines_) {
          std::size_t end = line;
          while (end > previousLine_.held && (held_[end - 1] == static_cast<char>(kCR) ||
                                              held_[end - 1] == static_cast<char>(kLF)))
            --end;
          DoubledClose(previousLine_, end, false);
          if (insideQuote_ == kNoStrayQuote) DoubledClose(lineStart_, held_.size() - 1, true);
        }
        innerLines_ = true;
      }
    }
    if (holding_) {
      if (!sameLineEnd) previousLine_ = lineStart_;
      lineStart_ = Now();
    }
    return false;
  }
  if (sameLineEnd) {
    if (!holding_ || awaits_ == Awaits::kNextLine) lineStart_ = Now();
    return true;  // the line ended at the CR before
  }
  if (inHeader_) {
    inHeader_ = false;
    const char separator = header_.Separator();
    quotes_ = QuoteMachine(static_cast<std::uint8_t>(separator));
    // The separators between the header's names, as the import loop reads
    // them, quotes typed out of place or not (a blank header has none).
    const std::size_t names = HeaderNames(headerLine_, separator).size();
    const std::size_t header = names > 0 ? names - 1 : 0;
    headerSeparators_ = header;
    contactSeparators_ = std::max<std::size_t>(2, (header + 1) / 2);
    contactLinesKnown_ = header >= contactSeparators_;
    std::string().swap(headerLine_);
  } else {
    quotes_.EndLine(Closed());
  }
  if (awaits_ == Awaits::kOwnLineBreak)
    awaits_ = Awaits::kNextLine;
  else if (holding_ && awaits_ != Awaits::kNextLine)  // a blank line waits on
    Commit();
  pastBound_ = false;
  closedOutOfPlace_ = false;
  lines_.LineEnded(joined_);
  lineStart_ = Now();
  return true;
}

std::size_t CopyState::Feed(const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0, lineBegins = 0;
  while (i < size) {
    const std::size_t stop =
        i + (atTextEnd_ ? platform::FindEither(data + i, size - i, kCR, kLF)
                        : platform::FindAnyOf(data + i, size - i, kCR, kLF, kTextEnd));
    if (holding_) Append(held_, data + i, data + stop);
    Pass(data + i, data + stop);
    if (stop == size) {
      Write(data + i, stop - i);
      break;
    }
    const std::uint8_t b = data[stop];
    if (b == kTextEnd) {
      // The text ends here for the import loop, and nothing after it is
      // read again; for the quote rule a Ctrl-Z is a byte like any other.
      if (!atTextEnd_ && EmptyValueStillOpen()) {
        stray_ = true;
        return stop;
      }
      if (holding_) Commit();
      if (!atTextEnd_) TextEnd();
      Pass(data + stop, data + stop + 1);
      to_->Write(data + i, stop + 1 - i);
    } else {
      Write(data + i, stop - i);
      if (awaits_ == Awaits::kNextLine &&
          !(b == kLF && stop == i && !held_.empty() && held_.back() == static_cast<char>(kCR))) {
        // The line after one that closed a value at its end right after a
        // separator ends here. A blank one tells nothing: the next that is
        // not blank tells, within the bound of bytes held back.
        const auto* next = reinterpret_cast<const std::uint8_t*>(held_.data()) + lineStart_.held;
        const auto* end = reinterpret_cast<const std::uint8_t*>(held_.data()) + held_.size();
        if (!Blank(next, end) || held_.size() > kHeldMost) {
          if (!Blank(next, end) &&
              (emptyValueAtEnd_ ? NoteGoesOn(next, end) : !NextLineIsContact())) {
            held_.push_back(static_cast<char>(b));
            stray_ = true;
            return stop + 1;
          }
          // The line before stays as it was read; this one is read on as
          // any other, its bytes written.
          line_ = held_.substr(lineStart_.held);
          lineBegins = stop;
          Commit();
        }
      }
      if (rules_ && !holding_ && !pastBound_ && !atTextEnd_ && !inHeader_ && !quotes_.InQuotedValue() &&
          (closedOutOfPlace_ || (quotes_.ClosesAtLineEnd() &&
                                 EndsInSeparatorAndQuote(data + lineBegins, data + stop))) &&
          StrayBeforeCloseAfterSeparator(line_ + std::string(data + lineBegins, data + stop))) {
        held_.push_back(static_cast<char>(b));
        return stop + 1;
      }
      if (rules_ && !holding_ && !pastBound_ && !atTextEnd_ && !inHeader_ && contactLinesKnown_ &&
          quotes_.ClosesAtLineEnd() && EndsInSeparatorAndEmptyValue(data + lineBegins, data + stop) &&
          !NextLineIsNoNote(data + stop, data + size))
        HoldEmptyValueAtEnd(data + lineBegins, data + stop);
      if (rules_ && !holding_ && !pastBound_ && !atTextEnd_ && !inHeader_ && quotes_.InQuotedValue()) {
        // A quoted value takes in a line break: hold back from here on.
        held_ = line_;
        Append(held_, data + lineBegins, data + stop);
        written_ = held_;
        flushed_ = held_.size();
        lineStart_.held = lineStart_.written = 0;
        holding_ = true;
      }
      if (holding_) held_.push_back(static_cast<char>(b));
      if (LineBreak(b)) Write(&b, 1);
      if (!holding_) {
        line_.clear();
        lineBegins = stop + 1;
      } else if (held_.size() > kHeldMost && !stray_) {
        Commit();
        pastBound_ = true;
        pastBoundSeparators_ = 0;
      }
      if (stray_) return stop + 1;
    }
    i = stop + 1;
  }
  if (!holding_ && !atTextEnd_ && lineBegins < size) Append(line_, data + lineBegins, data + size);
  return size;
}

bool CopyState::StrayBeforeCloseAfterSeparator(std::string line) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  bool atEnd = false;
  const std::size_t quote =
      lineStart_.quotes.OpeningOfCloseAfterSeparator(bytes, bytes + line.size(), atEnd);
  if (quote == line.size()) return false;
  // The line's bytes are written: held back from here, as a value that
  // takes in a line break is.
  held_ = std::move(line);
  written_ = held_;
  flushed_ = held_.size();
  lineStart_.held = lineStart_.written = 0;
  opening_ = lineStart_;
  strayQuote_ = quote;
  holding_ = true;
  if (atEnd) {
    awaits_ = Awaits::kOwnLineBreak;
    return false;
  }
  stray_ = true;
  return true;
}

void CopyState::HoldEmptyValueAtEnd(const std::uint8_t* begin, const std::uint8_t* end) {
  if (!to_->Unwrite(line_.size() + static_cast<std::size_t>(end - begin))) return;
  held_ = line_;
  Append(held_, begin, end);
  written_ = held_;
  flushed_ = 0;
  lineStart_.held = lineStart_.written = 0;
  againFrom_ = lineStart_;
  insideQuote_ = held_.size() - 1;
  emptyValueAtEnd_ = true;
  holding_ = true;
  awaits_ = Awaits::kOwnLineBreak;
}

bool CopyState::NoteGoesOn(const std::uint8_t* begin, const std::uint8_t* end) const {
  const std::uint8_t separator = quotes_.Separator();
  const std::uint8_t* close = FirstSingleQuote(begin, end);
  if (close == end) return !NextLineIsContact();
  if (HowQuoteCloses(close, begin, end, separator) != Close::kInPlace) return false;
  const auto* own = reinterpret_cast<const std::uint8_t*>(held_.data());
  return SeparatorsOfLine(own, own + insideQuote_ + 1, separator) +
             SeparatorsOfLine(close + 1, end, separator) <=
         headerSeparators_;
}

bool CopyState::NextLineIsContact() const {
  const auto* line = reinterpret_cast<const std::uint8_t*>(held_.data()) + lineStart_.held;
  const auto* end = reinterpret_cast<const std::uint8_t*>(held_.data()) + held_.size();
  return SeparatorsOfLine(line, end, static_cast<std::uint8_t>(header_.Separator())) >=
         contactSeparators_;
}

void CopyState::ReadAgain(std::string rest) {
  while (stray_) {
    stray_ = false;
    // A quote inside the open value is read again from its own line; a
    // stray opening quote from the line where the value opened.
    const bool inside = insideQuote_ != kNoStrayQuote;
    const bool emptyValue = emptyValueAtEnd_;
    emptyValueAtEnd_ = false;
    const LineStart from = inside ? againFrom_ : opening_;
    std::string again = held_.substr(from.held);
    if (!inside && openedAtEmptyValue_) {
      // A value read on from an empty one at its line's end, as a note
      // that begins with a line break, was no such note: it took in a
      // contact line, closed at once right after a separator, or ran to
      // the text's end. The line is read again as it was read at first,
      // its quotes as they stand; held back still, it does not wait again.
      openedAtEmptyValue_ = false;
      strayQuote_ = insideQuote_ = kNoStrayQuote;
      again += rest;
      GoBackTo(from);
      const std::size_t used = Feed(reinterpret_cast<const std::uint8_t*>(again.data()), again.size());
      rest = again.substr(used);
      continue;
    }
    const std::uint8_t* line = reinterpret_cast<const std::uint8_t*>(again.data());
    const std::size_t lineEnd = platform::FindEither(line, again.size(), kCR, kLF);
    std::size_t quote = inside ? insideQuote_ : strayQuote_;
    if (quote == kNoStrayQuote) quote = from.quotes.OpeningQuote(line, line + lineEnd);
    strayQuote_ = insideQuote_ = kNoStrayQuote;
    if (quote >= lineEnd) {  // cannot be: the value opened on that line
      awaits_ = Awaits::kNothing;
      closedOutOfPlace_ = false;
      break;
    }
    again += rest;
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(again.data());
    GoBackTo(from);
    // Each line is told once, however many stray quotes it holds.
    if (lines_.Line() != lastStrayLine_) {
      if (strayLines_.size() < CopyPassResult::kStrayQuoteLinesKept)
        strayLines_.push_back(lines_.Line());
      ++strayQuotes_;
      lastStrayLine_ = lines_.Line();
    }
    std::size_t used = 0;
    if (inside) {
      // Written doubled, so that the import loop too reads it as an
      // ordinary character inside the value; so is every later quote of
      // the line that would close the value with text after it. The line's
      // bytes are all held back: it began inside the value.
      for (std::size_t at = quote; at < lineEnd;) {
        Feed(bytes + used, at - used);
        held_.push_back(static_cast<char>(QuoteMachine::kQuote));
        Pass(bytes + at, bytes + at + 1);
        quotes_.QuoteInValue();
        Write(reinterpret_cast<const std::uint8_t*>("\"\""), 2);
        used = at + 1;
        at = static_cast<std::size_t>(
            NextQuoteWithTextAfter(bytes + used, bytes + lineEnd, quotes_.Separator()) - bytes);
      }
    } else {
      // Written as a quoted value that holds it, so that the import loop
      // too reads it as an ordinary character: """Ann" for "Ann. Where its
      // line's bytes were written already (the held bytes begin on its
      // line), they are taken back, unless they have left the buffer: then
      // the quote is written as it stands, and the import loop reads its
      // line as one with quotes out of place.
      const std::size_t written = from.written + quote;
      bool quoted = true;
      if (written < flushed_) {
        quoted = to_->Unwrite(flushed_ - written);
        if (quoted) flushed_ = written;
      }
      // The bytes before the quote hold no line break: no stray quote is
      // found among them.
      Feed(bytes, quote);
      std::size_t valueEnd = quote + 1;
      while (valueEnd < lineEnd && bytes[valueEnd] != quotes_.Separator()) ++valueEnd;
      held_.append(again, quote, valueEnd - quote);
      Pass(bytes + quote, bytes + quote + 1);
      quotes_.QuoteAsText();
      Pass(bytes + quote + 1, bytes + valueEnd);
      if (quoted) {
        std::string value = "\"";
        for (std::size_t i = quote; i < valueEnd; ++i) {
          if (bytes[i] == QuoteMachine::kQuote) value += '"';
          value += static_cast<char>(bytes[i]);
        }
        value += '"';
        Write(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
      } else {
        Write(bytes + quote, valueEnd - quote);
      }
      used = valueEnd;
    }
    if (emptyValue) {
      // The value goes on over the line break; should it prove no note,
      // its line is read again from its start.
      lineStart_ = from;
      emptyValueOpens_ = true;
    } else {
      // A quote after this on the same line, if its line is read again, is
      // read from here.
      lineStart_ = Now();
    }
    used += Feed(bytes + used, again.size() - used);
    rest = again.substr(used);
  }
  if (!rest.empty()) Copy(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
}


// The most records a damaged stretch reaches back over, and the most bytes
// held back for it. A stray quote that closes cleanly can turn thousands of
// lines inside out before a quote shows it: each note's closing quote
// opens a value that takes in the contact lines up to the next note.
constexpr std::size_t kStretchRecords = 4096;
constexpr std::size_t kStretchBytes = kHeldMost;

// The pass as a whole: every line read as written (RecordReader) and
// copied so, until that reading turns unsound. Only then are the stray
// quote rules of CopyState let loose, and only on the stretch that led
// there: the records just before the unsound one that hold a value spanning
// lines or do not read as a contact line, and one more where that one ends
// in a quote, for a stray quote that closes cleanly can turn the lines
// after it inside out until a quote with text after it shows. Once those
// rules come to rest at a line's start, the lines after are read as written
// again. An export with no damage never enters them.
//
// The records of a possible stretch are held back as bytes not yet given to
// CopyState, within a bound; past it the oldest are read as written.
class Pass {
 public:
  explicit Pass(platform::ByteFile& to) : out_(to), state_(out_) {}

  void Copy(const std::uint8_t* data, std::size_t size) {
    piece_ = data;
    pieceAt_ = position_;
    position_ += size;
    std::size_t i = 0;
    while (i < size) {
      switch (mode_) {
        case Mode::kHeader:
          i = Header(data, i, size);
          break;
        case Mode::kAsWritten:
          i = AsWritten(data, i, size);
          break;
        case Mode::kStray:
          i = Stray(data, i, size);
          break;
        case Mode::kTextEnded:
          state_.Copy(data + i, size - i);
          i = size;
          break;
      }
    }
    // What may be given is given, in one piece; the rest is kept for the
    // next piece.
    if (mode_ == Mode::kAsWritten) GiveUpTo(safe_);
    if (mode_ == Mode::kAsWritten && given_ < position_) {
      const std::uint64_t from = std::max(given_, pieceAt_);
      if (held_.empty()) heldAt_ = from;
      Append(held_, data + (from - pieceAt_), data + size);
    }
    piece_ = nullptr;
  }

  CopyPassResult Result() {
    if (mode_ == Mode::kAsWritten) {
      const bool unsound = records_.TextEnds().unsound;
      if (unsound && !readAsWritten_) {
        ReadStretch(position_);
      } else {
        GiveUpTo(position_);
      }
    }
    CopyPassResult result = state_.Result();
    out_.Direct();
    return result;
  }

 private:
  enum class Mode { kHeader, kAsWritten, kStray, kTextEnded };

  // The header's line, up to its first line break: the separator and the
  // count of its values come from it.
  std::size_t Header(const std::uint8_t* data, std::size_t i, std::size_t size) {
    const std::size_t stop = i + platform::FindAnyOf(data + i, size - i, kCR, kLF, kTextEnd);
    if (stop == size) {
      state_.Copy(data + i, size - i);
      return size;
    }
    if (data[stop] == kTextEnd) {
      mode_ = Mode::kTextEnded;
      return i;
    }
    state_.Copy(data + i, stop + 1 - i);
    given_ = pieceAt_ + stop + 1;
    records_.Start(state_.Separator(), state_.HeaderValues(), data[stop] == kCR);
    recordAt_ = given_;
    mode_ = Mode::kAsWritten;
    return stop + 1;
  }

  // Records read as written, from `i` of the piece.
  std::size_t AsWritten(const std::uint8_t* data, std::size_t i, std::size_t size) {
    // The text ends at the first Ctrl-Z: nothing after it is read again.
    const std::size_t limit = i + platform::FindByte(data + i, size - i, kTextEnd);
    while (i < limit) {
      i += records_.Take(data + i, data + limit);
      if (!records_.Ended()) break;
      Ended(records_.Last(), pieceAt_ + i);
      if (mode_ != Mode::kAsWritten) return i;
    }
    if (i == limit && limit < size) {
      // At the Ctrl-Z: the record the text ends in is whole.
      if (records_.TextEnds().unsound && !readAsWritten_) {
        ReadStretch(pieceAt_ + i);
      } else {
        GiveUpTo(pieceAt_ + i);
      }
      mode_ = Mode::kTextEnded;
      out_.Direct();
      return i;
    }
    // A record too long to be held back is read as written, whatever
    // follows in it.
    if (position_ - given_ > kStretchBytes && !readAsWritten_) {
      GiveUpTo(pieceAt_ + i);
      starts_.clear();
      readAsWritten_ = true;
      state_.PastBound();
    }
    return i;
  }

  // A record read as written ended at `end`.
  void Ended(const RecordReader::Record& record, std::uint64_t end) {
    if (record.unsound && !readAsWritten_) {
      ReadStretch(end);
    } else if (readAsWritten_ || (!record.spans && records_.Fits(record))) {
      // A contact line: no stretch reaches back past it, but for one that
      // ends in a quote (which may have closed a value a stray quote
      // opened, or opened one with a quote typed before it).
      const std::uint64_t keep = !readAsWritten_ && record.endsInQuote ? recordAt_ : end;
      safe_ = keep;
      starts_.clear();
      if (keep < end) starts_.push_back(keep);
    } else {
      starts_.push_back(recordAt_);
      while (!starts_.empty() &&
             (starts_.size() > kStretchRecords || end - starts_.front() > kStretchBytes)) {
        starts_.pop_front();
        GiveUpTo(starts_.empty() ? end : starts_.front());
      }
    }
    readAsWritten_ = false;
    recordAt_ = end;
  }

  // The records held back, and the unsound one that ends at `end`, read by
  // the stray quote rules; read on so until those rules come to rest.
  void ReadStretch(std::uint64_t end) {
    out_.Buffer();
    mode_ = Mode::kStray;
    state_.ReadStrayQuotes(true);
    GiveUpTo(end);
    starts_.clear();
    recordAt_ = end;
    AfterLine(end);
  }

  // In a stretch, a line at a time: CopyState's rules at rest again end it.
  std::size_t Stray(const std::uint8_t* data, std::size_t i, std::size_t size) {
    std::size_t stop = i + platform::FindEither(data + i, size - i, kCR, kLF);
    if (stop < size && data[stop] == kCR && stop + 1 < size && data[stop + 1] == kLF) ++stop;
    const std::size_t next = std::min(stop + 1, size);
    if (!textEnded_ && platform::FindByte(data + i, next - i, kTextEnd) < next - i) textEnded_ = true;
    state_.Copy(data + i, next - i);
    lastGiven_ = data[next - 1];
    given_ = pieceAt_ + next;
    recordAt_ = given_;
    if (stop < size) AfterLine(given_);
    return next;
  }

  // A line of the stretch ended at `at`, the export's position.
  void AfterLine(std::uint64_t at) {
    if (textEnded_) {
      out_.Direct();
      mode_ = Mode::kTextEnded;
    } else if (state_.AtRest()) {
      out_.Direct();
      state_.ReadStrayQuotes(false);
      mode_ = Mode::kAsWritten;
      records_.Restart(LastGiven() == kCR);
      recordAt_ = at;
    } else if (!state_.Holding() && out_.Buffered() > kStretchBytes) {
      out_.Flush();
    }
  }

  // The last byte given to CopyState.
  std::uint8_t LastGiven() const { return lastGiven_; }

  // Gives CopyState the bytes up to the export's position `to`: those held
  // back from earlier pieces, then the piece's.
  void GiveUpTo(std::uint64_t to) {
    if (to <= given_) return;
    if (!held_.empty()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - heldAt_, held_.size()));
      const std::size_t from = static_cast<std::size_t>(given_ - heldAt_);
      if (n > from) {
        state_.Copy(reinterpret_cast<const std::uint8_t*>(held_.data()) + from, n - from);
        lastGiven_ = static_cast<std::uint8_t>(held_[n - 1]);
        given_ = heldAt_ + n;
      }
      if (n == held_.size()) {
        held_.clear();
      } else if (given_ - heldAt_ > kStretchBytes) {
        held_.erase(0, static_cast<std::size_t>(given_ - heldAt_));
        heldAt_ = given_;
      }
    }
    if (to > given_) {
      const std::size_t from = static_cast<std::size_t>(given_ - pieceAt_);
      const std::size_t n = static_cast<std::size_t>(to - pieceAt_);
      state_.Copy(piece_ + from, n - from);
      lastGiven_ = piece_[n - 1];
      given_ = to;
    }
  }

  Output out_;
  CopyState state_;
  RecordReader records_;
  Mode mode_ = Mode::kHeader;
  const std::uint8_t* piece_ = nullptr;
  std::uint64_t pieceAt_ = 0;   // the export's position of the piece's first byte
  std::uint64_t position_ = 0;  // of the byte after the piece
  std::uint64_t given_ = 0;     // CopyState has the bytes before this
  std::uint64_t safe_ = 0;      // and may have those before this: no stretch reaches them
  std::uint64_t recordAt_ = 0;  // where the record being read began
  std::string held_;            // bytes from `heldAt_` not given yet, some perhaps given
  std::uint64_t heldAt_ = 0;
  std::deque<std::uint64_t> starts_;  // of the records held back for a stretch
  bool readAsWritten_ = false;  // the record being read was given already
  bool textEnded_ = false;      // a Ctrl-Z was given in a stretch
  std::uint8_t lastGiven_ = 0;
};

// Byte for byte, a buffer of the export at a time, or less.
CopyPassResult CopyBytes(platform::ByteFile& from, platform::ByteFile& to, std::size_t mostAtOnce) {
  Pass state(to);
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  while (!to.Failed() && (size = std::min(from.Buffered(data), mostAtOnce)) > 0) {
    state.Copy(data, size);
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
  Pass state(to);
  std::uint8_t piece[4096];
  std::size_t filled = 0;
  std::uint32_t highSurrogate = 0;
  auto put = [&](std::uint32_t c) {
    if (sizeof piece - filled < 4) {
      state.Copy(piece, filled);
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
  state.Copy(piece, filled);
  return state.Result();
}

}  // namespace

CopyPassResult CopyDroppingQuotedLineBreaks(platform::ByteFile& from, platform::ByteFile& to,
                                           std::size_t mostAtOnce) {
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
  return CopyBytes(from, to, std::max<std::size_t>(mostAtOnce, 1));
}
