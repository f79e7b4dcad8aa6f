// The copy pass's record of the scratch file's lines that join several of
// the export's lines, kept in a few bytes each: an export of two-line
// values has as many of them as contacts, and a 32-bit program must hold
// them all.
#pragma once
#include <cstdint>
#include <deque>

// A line of the scratch file that joins several of the export's lines: a
// quoted value in it spanned line breaks. `outOfPlace` when that value
// ended out of place (text after its closing quote), or never closed and
// joined text of later lines: the lines were then read as one contact
// though they may have held several, and the run says so. Line numbers
// count from 1, as a text editor counts them (CR LF, CR and LF each end
// one); `lastLine` is 0 when the value runs to the end of the export.
// `mayHoldContacts` when the value closed cleanly but a line inside it read
// as a contact line where the pass could no longer read it again (past the
// bytes it holds back): the file may mean it, and the run says they may
// have been read as one contact.
struct JoinedLine {
  std::uint64_t scratchLine;
  std::uint64_t firstLine;
  std::uint64_t lastLine;
  bool outOfPlace;
  bool mayHoldContacts = false;
};

// Every joined line, in order. Each is kept as its step from the joined
// line before it in the scratch file's lines and the count of the export's
// lines it holds, seven bits a byte: two bytes where joined lines come
// close together, a few more where they lie far apart. Where it
// begins in the export follows: between two joined lines the scratch file's
// lines are the export's, one for one.
class JoinedLines {
 public:
  // The joined line `scratchLine`, after every one added so far, ends with
  // the export's line `lastLine` (0: it runs to the end of the export, and
  // is the last).
  void Add(std::uint64_t scratchLine, std::uint64_t lastLine, bool outOfPlace,
           bool mayHoldContacts = false);

  std::uint64_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The bytes they are kept in.
  std::size_t Bytes() const { return bytes_.size(); }

  // The joined lines from the first, in order.
  class Reader {
   public:
    explicit Reader(const JoinedLines& lines) : lines_(&lines) {}
    // The next one into `line`; false after the last.
    bool Next(JoinedLine& line);

   private:
    const JoinedLines* lines_;
    std::size_t at_ = 0;
    std::uint64_t scratchLine_ = 0, lastLine_ = 0;  // of the one read before
  };

 private:
  void Put(std::uint64_t n);
  std::uint64_t Get(std::size_t& at) const;

  std::deque<std::uint8_t> bytes_;  // grows a block at a time, never copied whole
  std::uint64_t count_ = 0;
  std::uint64_t scratchLine_ = 0, lastLine_ = 0;  // of the one added last
};

// Which of the export's lines the scratch file's lines are, looked up going
// forward, as the import loop reads them: each look-up at a scratch line at
// or after the one before costs only the joined lines in between (one
// further back starts again from the first).
class JoinedLineFinder {
 public:
  explicit JoinedLineFinder(const JoinedLines& lines) : lines_(&lines), reader_(lines) {}
  JoinedLineFinder(JoinedLines&&) = delete;  // would outlive it

  // The export's line where the scratch file's line `scratchLine` begins.
  std::uint64_t ExportLine(std::uint64_t scratchLine);
  // The joined line that `scratchLine` is, or null; it holds until the
  // next look-up.
  const JoinedLine* Joined(std::uint64_t scratchLine);

 private:
  // `atOrBefore_` becomes the last joined line at or before `scratchLine`.
  void Reach(std::uint64_t scratchLine);

  const JoinedLines* lines_;
  JoinedLines::Reader reader_;
  JoinedLine atOrBefore_{0, 0, 0, false};  // scratch line 0: none yet
  JoinedLine next_{0, 0, 0, false};
  bool nextRead_ = false, haveNext_ = false;
};
