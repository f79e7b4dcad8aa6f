#include "platform/devicename.h"

#include <cstring>

namespace platform {
namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(const std::string& text, const char* name) {
  if (text.size() != std::strlen(name)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) != name[i]) return false;
  }
  return true;
}

// "\\.\x", "\\?\x", "\??\x" and their forward-slash spellings.
bool InDeviceNamespace(const std::string& path) {
  if (path.size() < 3 || !IsSlash(path[0])) return false;
  bool win32 = IsSlash(path[1]) && (path[2] == '.' || path[2] == '?');
  bool native = path[1] == '?' && path[2] == '?';
  return (win32 || native) && (path.size() == 3 || IsSlash(path[3]));
}

bool IsDeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (SameLetters(base, device)) return true;
  }
  // COM and LPT with a digit, also the superscripts 1, 2 and 3 as UTF-8.
  if (base.size() < 4) return false;
  std::string prefix = base.substr(0, 3);
  if (!SameLetters(prefix, "COM") && !SameLetters(prefix, "LPT")) return false;
  std::string number = base.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool NamesDevice(const std::string& path) {
  if (InDeviceNamespace(path)) return true;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSlash(path[i])) start = i + 1;
  }
  // "C:com1" names the device as well.
  if (start == 0 && path.size() >= 2 && path[1] == ':') start = 2;
  std::string base = path.substr(start, path.find_first_of(".:", start) - start);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return IsDeviceName(base);
}

}  // namespace platform
