/*
 * Converts between UTF-8, the ANSI code page and UTF-16 with the system's conversion calls, each
 * called twice: first with no buffer to learn the length, then to fill a buffer of exactly that
 * size. Only Utf8ToWide rejects bad input. The others substitute what they cannot convert and give
 * an empty result when the length query fails. AnsiToUtf8 goes through UTF-16.
 */
#include "platform/widetext.h"

#include <windows.h>

namespace platform {

bool Utf8ToWide(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  // An empty text is answered at once, since the conversion call fails on a length of zero.
  if (utf8.empty()) return true;
  int length = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  // MB_ERR_INVALID_CHARS makes the length query fail on any invalid sequence, which is how a name
  // that is not UTF-8 is refused.
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  // The text converts only when the second call writes exactly the n units the first one counted.
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, &wide[0], n) == n;
}

namespace {

// Any bytes of the code page to UTF-16, without checks.
std::wstring Widen(UINT codePage, const std::string& text) {
  if (text.empty()) return std::wstring();
  int length = static_cast<int>(text.size());
  int n = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  // With no flags, bytes that do not convert are replaced rather than failing the call, so an
  // empty result here means the call itself failed.
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], n);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& utf8) { return Widen(CP_UTF8, utf8); }

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int length = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::wstring AnsiToWide(const std::string& ansi) { return Widen(CP_ACP, ansi); }

std::string WideToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int length = static_cast<int>(wide.size());
  // No best fit: a character outside the code page is "?", never a look-alike
  // that could name another file.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, &ansi[0], n, nullptr,
                      nullptr);
  return ansi;
}

}  // namespace platform

#include "platform/ansitext.h"

namespace platform {

std::string AnsiToUtf8(const std::string& ansi) { return WideToUtf8(AnsiToWide(ansi)); }

}  // namespace platform
