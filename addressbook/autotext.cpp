#include "addressbook/autotext.h"

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Plain ASCII is the same in every code page that Windows has for 8-bit
// text (the single-byte ones, the double-byte ones, UTF-8): each byte below
// 0x80 is the UTF-16 unit of the same value, and no such byte or unit is
// part of a longer character. So ASCII text, most of what is sent, is widened
// and narrowed here directly, and only the rest of a text from its first
// other character on goes through the system's conversion.

// Widens the leading ASCII bytes of `text` into `wide`; answers how many.
// Eight at a time where the processor has SSE2 (every x86-64), the last eight
// overlapping the ones before.
std::size_t WidenAscii(const char* text, std::size_t length, wchar_t* wide) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  if (length >= 8) {
    for (;;) {
      const std::size_t at = length - i >= 8 ? i : length - 8;
      __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
      if (_mm_movemask_epi8(bytes) & 0xFF) break;  // a byte of 0x80 or above
      _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + at), _mm_unpacklo_epi8(bytes, zero));
      i = at + 8;
      if (i == length) return length;
    }
  }
#endif
  for (; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) break;
    wide[i] = c;
  }
  return i;
}

// Narrows the leading ASCII units of `text` into `bytes`; answers how many.
std::size_t NarrowAscii(const wchar_t* text, std::size_t length, char* bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  if (length >= 8) {
    for (;;) {
      const std::size_t at = length - i >= 8 ? i : length - 8;
      __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero)) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + at), _mm_packus_epi16(units, zero));
      i = at + 8;
      if (i == length) return length;
    }
  }
#endif
  for (; i < length && text[i] < 0x80; ++i) bytes[i] = static_cast<char>(text[i]);
  return i;
}

// The most bytes that one UTF-16 unit becomes in `codePage`. In UTF-8 three:
// a character beyond the 16-bit range takes two units and four bytes.
std::size_t BytesPerUnit(UINT codePage) {
  if (codePage == CP_UTF8) return 3;
  auto ask = [](UINT page) -> std::size_t {
    CPINFO info;
    return GetCPInfo(page, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 4u;
  };
  if (codePage != CP_ACP) return ask(codePage);
  static const std::size_t ansi = ask(CP_ACP);
  return ansi;
}

// The rest of AssignAnsi from the first unit that is not ASCII, at `ascii`.
void AssignRest(std::string& bytes, const wchar_t* text, std::size_t length,
                                          std::size_t ascii, UINT codePage) {
  const wchar_t* rest = text + ascii;
  const int units = static_cast<int>(length - ascii);
  bytes.resize(ascii + (length - ascii) * BytesPerUnit(codePage));
  int n = WideCharToMultiByte(codePage, 0, rest, units, &bytes[ascii],
                              static_cast<int>(bytes.size() - ascii), nullptr, nullptr);
  if (n > 0) {
    bytes.resize(ascii + static_cast<std::size_t>(n));
    return;
  }
  // Measured, then converted at its length.
  n = WideCharToMultiByte(codePage, 0, rest, units, nullptr, 0, nullptr, nullptr);
  bytes.resize(ascii + static_cast<std::size_t>(n > 0 ? n : 0));
  if (n > 0) WideCharToMultiByte(codePage, 0, rest, units, &bytes[ascii], n, nullptr, nullptr);
}

}  // namespace

void AssignAnsi(std::string& bytes, const wchar_t* text, std::size_t length, UINT codePage) {
  if (bytes.size() != length) bytes.resize(length);
  const std::size_t ascii = NarrowAscii(text, length, &bytes[0]);
  if (ascii != length) AssignRest(bytes, text, length, ascii, codePage);
}

std::string WideToAnsi(const wchar_t* text, std::size_t length) {
  std::string ansi;
  AssignAnsi(ansi, text, length, CP_ACP);
  return ansi;
}

void Bstr::Widen(const char* text, std::size_t length, UINT codePage) {
  const std::size_t ascii = WidenAscii(text, length, value_);
  if (ascii != length) WidenRest(text, length, ascii, codePage);
}

void Bstr::WidenRest(const char* text, std::size_t length, std::size_t ascii, UINT codePage) {
  const int rest = static_cast<int>(length - ascii);
  const int wide = MultiByteToWideChar(codePage, 0, text + ascii, rest, value_ + ascii, rest);
  if (wide == rest) return;  // one unit per byte, as in every single-byte code page
  // UTF-8 or a double-byte code page: fewer units than bytes, so a BSTR of
  // their number.
  BSTR exact = SysAllocStringLen(value_, static_cast<UINT>(ascii + (wide > 0 ? wide : 0)));
  if (!exact) NoMemory();
  Free();
  value_ = exact;
}

void Bstr::NoMemory() { throw std::bad_alloc(); }
