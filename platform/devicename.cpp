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

// "\\.\x" and its forward-slash spelling: every name there is a device
// (also "\\.\C:\x", which the long-path form "\\?\" spells for a file).
bool InDeviceNamespace(const std::string& path) {
  return path.size() >= 3 && IsSlash(path[0]) && IsSlash(path[1]) && path[2] == '.' &&
         (path.size() == 3 || IsSlash(path[3]));
}

// The length of a long-path prefix, "\\?\" or "\??\" (or their
// forward-slash spellings), or 0 for a path without one.
std::size_t LongPrefix(const std::string& path) {
  if (path.size() < 3 || !IsSlash(path[0])) return 0;
  bool win32 = IsSlash(path[1]) && path[2] == '?';
  bool native = path[1] == '?' && path[2] == '?';
  if (!win32 && !native) return 0;
  return path.size() == 3 ? 3 : IsSlash(path[3]) ? 4 : 0;
}

// What may follow a long-path prefix to name a place on a disk: a drive's
// folder ("C:\"), a share ("UNC\server\share\") or a volume
// ("Volume{guid}\"). Anything else there (GLOBALROOT, a bare "C:" that is the
// volume itself, COM1, pipe\x) is a device.
bool NamesDiskPlace(const std::string& rest) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (rest.size() > 3 && letter(rest[0]) && rest[1] == ':' && IsSlash(rest[2])) return true;
  if (rest.size() > 4 && SameLetters(rest.substr(0, 3), "UNC") && IsSlash(rest[3])) return true;
  std::size_t close = rest.find('}');
  return rest.size() > 8 && SameLetters(rest.substr(0, 7), "VOLUME{") &&
         close != std::string::npos && close + 2 < rest.size() && IsSlash(rest[close + 1]);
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
  // The long-path form is taken as it stands: past a drive's folder, a share
  // or a volume, "com1.csv" names a file, as it does on a share
  // ("\\server\share\aux.csv"). Device names count only in other paths.
  if (std::size_t prefix = LongPrefix(path)) return !NamesDiskPlace(path.substr(prefix));
  if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) return false;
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
