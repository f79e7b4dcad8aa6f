// Tells whether a text, given in pieces, is UTF-8: valid UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF, no sequence cut short) that
// holds some byte above 127. Plain ASCII is not told apart: it reads the
// same either way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bytesearch.h"

namespace platform {

// The UTF-8 byte-order mark, with which a text saved as UTF-8 may begin.
inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
inline constexpr std::size_t kUtf8MarkSize = sizeof kUtf8Mark - 1;

inline bool BeginsWithUtf8Mark(const std::string& text) {
  return text.compare(0, kUtf8MarkSize, kUtf8Mark) == 0;
}

class Utf8Check {
 public:
  void Take(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (valid_ && i < n) {
      if (need_ == 0) {
        i += FindHighByte(p + i, n - i);  // ASCII needs no look
        if (i == n) break;
        sawHigh_ = true;
        Lead(p[i++]);
        continue;
      }
      const std::uint8_t b = p[i++];
      if (b < low_ || b > highLimit_) {
        valid_ = false;
      } else {
        --need_;
        low_ = 0x80;
        highLimit_ = 0xBF;
      }
    }
  }
  // Whether everything taken so far is UTF-8 with a byte above 127.
  bool IsUtf8() const { return valid_ && sawHigh_ && need_ == 0; }

 private:
  // The first byte of a sequence: how many follow, and the range of the
  // first of them, which rules out overlong forms and surrogates.
  void Lead(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) {
      Expect(1, 0x80, 0xBF);
    } else if (b == 0xE0) {
      Expect(2, 0xA0, 0xBF);
    } else if (b == 0xED) {
      Expect(2, 0x80, 0x9F);
    } else if (b >= 0xE1 && b <= 0xEF) {
      Expect(2, 0x80, 0xBF);
    } else if (b == 0xF0) {
      Expect(3, 0x90, 0xBF);
    } else if (b >= 0xF1 && b <= 0xF3) {
      Expect(3, 0x80, 0xBF);
    } else if (b == 0xF4) {
      Expect(3, 0x80, 0x8F);
    } else {
      valid_ = false;
    }
  }
  void Expect(int need, std::uint8_t low, std::uint8_t high) {
    need_ = need;
    low_ = low;
    highLimit_ = high;
  }

  bool valid_ = true;
  bool sawHigh_ = false;  // a byte above 127 was seen
  int need_ = 0;       // continuation bytes still to come
  std::uint8_t low_ = 0x80, highLimit_ = 0xBF;  // the range of the next one
};

}  // namespace platform
