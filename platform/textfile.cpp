#include "platform/textfile.h"

#include <cstring>

#include "platform/ioresult.h"

namespace platform {
namespace {

// The position of the first byte `b` among the first `n` bytes at `p`, or `n`.
std::size_t Find(const std::uint8_t* p, std::size_t n, std::uint8_t b) {
  const void* hit = std::memchr(p, b, n);
  return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p) : n;
}

}  // namespace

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
      ended_ = file_.Failed();
      return;
    }
    // The line ends at the first CR or byte 26: the CR is found first, then
    // a 26 looked for only before it.
    std::size_t i = Find(p, n, '\r');
    i = Find(p, i, kEndOfText);
    line.append(reinterpret_cast<const char*>(p), i);
    if (i == n) {
      file_.Skip(n);
      continue;
    }
    if (p[i] == kEndOfText) {
      file_.Skip(i);
      ended_ = true;
      return;
    }
    file_.Skip(i + 1);
    // An LF right after the CR belongs to the same line end.
    if (file_.Buffered(p) > 0 && p[0] == '\n') file_.Skip(1);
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
