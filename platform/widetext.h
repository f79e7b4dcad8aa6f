// Between the 8-bit texts of the program (UTF-8 paths, ANSI window texts)
// and the UTF-16 of the system's wide calls. Windows only.
#pragma once
#include <string>

namespace platform {

// False when the text is not valid UTF-8.
bool Utf8ToWide(const std::string& utf8, std::wstring& wide);
// Any bytes: those that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(const std::string& utf8);
// A lone surrogate becomes U+FFFD.
std::string WideToUtf8(const std::wstring& wide);
// The ANSI code page, as the A calls of the system give and take texts;
// a character outside it becomes "?".
std::wstring AnsiToWide(const std::string& ansi);
std::string WideToAnsi(const std::wstring& wide);

}  // namespace platform
