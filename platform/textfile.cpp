/*
 * Reads lines straight out of the ByteFile's buffer, appending each run up to a CR, LF or byte 26
 * and skipping past it. ended_ latches a stop that Rewind and Reset clear.
 */
#include "platform/textfile.h"

#include "platform/bytesearch.h"
#include "platform/ioresult.h"

namespace platform {

void TextFile::ReadLine(std::string& line) {
  line.clear();
  if (!file_.IsOpen()) {
    SetIOResult(kIOFileNotOpen);
    return;
  }
  if (ended_) return;
  for (;;) {
    const std::uint8_t* p = nullptr;
    std::size_t n = file_.Buffered(p);
    if (n == 0) {
      // An empty buffer latches ended_ only when the file failed; at a plain end it stays clear.
      ended_ = file_.Failed();
      return;
    }
    std::size_t i = FindAnyOf(p, n, '\r', '\n', kEndOfText);
    line.append(reinterpret_cast<const char*>(p), i);
    // No line end is in this buffer, so all of it is taken and the loop refills.
    if (i == n) {
      file_.Skip(n);
      continue;
    }
    if (p[i] == kEndOfText) {
      // Only the bytes before the 26 are skipped, so Eof still sees it.
      file_.Skip(i);
      ended_ = true;
      return;
    }
    file_.Skip(i + 1);
    // An LF right after a CR belongs to the same line end.
    if (p[i] == '\r' && file_.Buffered(p) > 0 && p[0] == '\n') file_.Skip(1);
    return;
  }
}

bool TextFile::Eof() {
  if (!file_.IsOpen()) {
    SetIOResult(kIOFileNotOpen);
    return true;
  }
  if (ended_) return true;
  const std::uint8_t* p = nullptr;
  if (file_.Buffered(p) == 0) return true;
  return p[0] == kEndOfText;
}

}  // namespace platform
