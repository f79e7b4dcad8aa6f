#include "conversion/joinedlines.h"

void JoinedLines::Add(std::uint64_t scratchLine, std::uint64_t lastLine, bool outOfPlace,
                      bool mayHoldContacts) {
  // The scratch lines after the joined line before are the export's lines
  // after its last one, one for one, up to this one's first.
  const std::uint64_t firstLine = lastLine_ + (scratchLine - scratchLine_);
  // A joined line spans one line break or more: a span of 0 marks the end.
  const std::uint64_t span = lastLine ? lastLine - firstLine : 0;
  Put(scratchLine - scratchLine_);
  Put(span << 2 | (mayHoldContacts ? 2 : 0) | (outOfPlace ? 1 : 0));
  scratchLine_ = scratchLine;
  lastLine_ = lastLine;
  ++count_;
}

// Seven bits a byte, the lowest first; the high bit set on all but the last.
void JoinedLines::Put(std::uint64_t n) {
  for (; n >= 0x80; n >>= 7) bytes_.push_back(static_cast<std::uint8_t>(n | 0x80));
  bytes_.push_back(static_cast<std::uint8_t>(n));
}

std::uint64_t JoinedLines::Get(std::size_t& at) const {
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = bytes_[at++];
    n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
}

bool JoinedLines::Reader::Next(JoinedLine& line) {
  if (at_ == lines_->bytes_.size()) return false;
  const std::uint64_t step = lines_->Get(at_);
  const std::uint64_t spanAndHow = lines_->Get(at_);
  line.scratchLine = scratchLine_ + step;
  line.firstLine = lastLine_ + step;
  line.lastLine = spanAndHow >> 2 ? line.firstLine + (spanAndHow >> 2) : 0;
  line.outOfPlace = spanAndHow & 1;
  line.mayHoldContacts = spanAndHow & 2;
  scratchLine_ = line.scratchLine;
  lastLine_ = line.lastLine;
  return true;
}

void JoinedLineFinder::Reach(std::uint64_t scratchLine) {
  if (scratchLine < atOrBefore_.scratchLine) *this = JoinedLineFinder(*lines_);
  for (;;) {
    if (!nextRead_) {
      haveNext_ = reader_.Next(next_);
      nextRead_ = true;
    }
    if (!haveNext_ || next_.scratchLine > scratchLine) return;
    atOrBefore_ = next_;
    nextRead_ = false;
  }
}

std::uint64_t JoinedLineFinder::ExportLine(std::uint64_t scratchLine) {
  Reach(scratchLine);
  if (atOrBefore_.scratchLine == 0) return scratchLine;
  if (atOrBefore_.scratchLine == scratchLine) return atOrBefore_.firstLine;
  return atOrBefore_.lastLine + (scratchLine - atOrBefore_.scratchLine);
}

const JoinedLine* JoinedLineFinder::Joined(std::uint64_t scratchLine) {
  Reach(scratchLine);
  return atOrBefore_.scratchLine == scratchLine && scratchLine != 0 ? &atOrBefore_ : nullptr;
}
