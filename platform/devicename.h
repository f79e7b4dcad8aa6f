// The names that Windows takes for a device rather than a file: portable, so
// that the rule is tested natively as well.
#pragma once
#include <string>

namespace platform {

// True when Windows would open a device for this path (UTF-8): a path in the
// \\.\ device namespace; one in the long-path form (\\?\ or \??\) that
// does not go on to a drive's folder, a share or a volume (\\?\GLOBALROOT,
// \??\COM1); or one, neither in that form nor on a share, whose last part
// is a reserved device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0..9,
// LPT0..9), whatever its case, with or without an extension, trailing blanks
// or a colon: "COM1", "aux.csv", "C:\dir\nul .txt". "\\?\C:\dir\com1.csv"
// and "\\server\share\aux.csv" name files.
bool NamesDevice(const std::string& path);

}  // namespace platform
