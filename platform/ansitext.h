// Text in the system's ANSI code page turned into UTF-8: on Windows the code
// page the system gives (1252 on a Western Windows, 1251 on a Russian one,
// 936 on a Chinese one); elsewhere, where the portable core is tested, code
// page 1252.
#pragma once
#include <string>

namespace platform {

std::string AnsiToUtf8(const std::string& ansi);

}  // namespace platform
