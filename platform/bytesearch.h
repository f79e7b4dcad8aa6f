// Finding bytes in a block, many bytes at a time. The C library's memchr of
// the Windows run-time looks at one byte at a time, and the copy pass, the
// line reader and the scanner spend most of their time looking for bytes.
//
// Sixteen bytes at a time where the processor has SSE2 (every x86-64), else
// eight at a time in a 64-bit word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first match is the lowest byte");

namespace bytesearch {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of `word` that equals `b`, and perhaps of bytes
// above such a byte (a borrow carries upwards), never below the first one:
// the lowest mark is exact.
inline std::uint64_t Marks(std::uint64_t word, std::uint8_t b) {
  std::uint64_t x = word ^ (kOnes * b);
  return (x - kOnes) & ~x & kHighs;
}

inline std::uint64_t Load(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Eight bytes at a time: the position of the first byte that is `a`, `b` or
// `c` among the `n` bytes at `p`, or `n`. Pass a byte again to look for
// fewer.
inline std::size_t FindInWords(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                               std::uint8_t b, std::uint8_t c) {
  std::size_t i = 0;
  for (; n - i >= 8; i += 8) {
    std::uint64_t word = Load(p + i);
    if (std::uint64_t m = Marks(word, a) | Marks(word, b) | Marks(word, c))
      return i + (static_cast<std::size_t>(__builtin_ctzll(m)) >> 3);
  }
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b || p[i] == c) return i;
  return n;
}

#if defined(__SSE2__)
// Sixteen bytes at a time, the rest by words.
inline std::size_t FindInVectors(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                                 std::uint8_t b, std::uint8_t c) {
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
    int m = _mm_movemask_epi8(_mm_or_si128(hits, _mm_cmpeq_epi8(v, vc)));
    if (m) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
  return i + FindInWords(p + i, n - i, a, b, c);
}
#endif

inline std::size_t Find(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                        std::uint8_t c) {
#if defined(__SSE2__)
  return FindInVectors(p, n, a, b, c);
#else
  return FindInWords(p, n, a, b, c);
#endif
}

// The position of the first byte of 0x80 or above among the `n` bytes at
// `p`, or `n`.
inline std::size_t FindHigh(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; n - i >= 16; i += 16) {
    int m = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (m) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  for (; n - i >= 8; i += 8)
    if (std::uint64_t m = Load(p + i) & kHighs)
      return i + (static_cast<std::size_t>(__builtin_ctzll(m)) >> 3);
  for (; i < n; ++i)
    if (p[i] & 0x80) return i;
  return n;
}

}  // namespace bytesearch

// The position of the first byte of 0x80 or above among the `n` bytes at
// `p`, or `n`.
inline std::size_t FindHighByte(const std::uint8_t* p, std::size_t n) {
  return bytesearch::FindHigh(p, n);
}

// The position of the first byte `b` among the `n` bytes at `p`, or `n`.
inline std::size_t FindByte(const std::uint8_t* p, std::size_t n, std::uint8_t b) {
  return bytesearch::Find(p, n, b, b, b);
}

// The position of the first byte that is `a` or `b` among the `n` bytes at
// `p`, or `n`.
inline std::size_t FindEither(const std::uint8_t* p, std::size_t n, std::uint8_t a,
                              std::uint8_t b) {
  return bytesearch::Find(p, n, a, b, b);
}

// The position of the first byte that is `a`, `b` or `c` among the `n` bytes
// at `p`, or `n`.
inline std::size_t FindAnyOf(const std::uint8_t* p, std::size_t n, std::uint8_t a, std::uint8_t b,
                             std::uint8_t c) {
  return bytesearch::Find(p, n, a, b, c);
}

#if defined(__SSE2__)
// Of the 16 * kVectors bytes at `p`: bit i of `a` where byte i is `x`, of
// `b` where it is `y`.
template <int kVectors>
void MarkBoth(const std::uint8_t* p, std::uint8_t x, std::uint8_t y, std::uint64_t& a,
              std::uint64_t& b) {
  static_assert(kVectors >= 1 && kVectors <= 4, "at most 64 bytes");
  const __m128i vx = _mm_set1_epi8(static_cast<char>(x));
  const __m128i vy = _mm_set1_epi8(static_cast<char>(y));
  a = b = 0;
  for (int i = 0; i < kVectors; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    a |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vx))))
         << (16 * i);
    b |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vy))))
         << (16 * i);
  }
}
#endif

// Bit i: the exclusive or of bits 0 to i of `bits` (each step folds in the
// bits twice as far below).
inline std::uint64_t ParityUpTo(std::uint64_t bits) {
  for (int shift = 1; shift < 64; shift <<= 1) bits ^= bits << shift;
  return bits;
}

}  // namespace platform
