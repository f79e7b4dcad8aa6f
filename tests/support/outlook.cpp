/*
 * Builds Outlook 98 header and contact lines on the 76-column layout, with every value quoted and
 * the directory server column dropped on request.
 */
#include "tests/support/outlook.h"

#include <vector>

#include "tests/support/exportkinds.h"

namespace {

std::string Join(const std::vector<std::string>& values, bool withDirectoryServer) {
  std::string line;
  // Indexes are those of the 76-column layout; skipping the directory server column shifts every
  // later value one place left in the line.
  for (int i = 0; i < kColumnsWithDirectoryServer; ++i) {
    if (!withDirectoryServer && i == column::kDirectoryServer) continue;
    if (!line.empty()) line += ',';
    line += Quoted(values[static_cast<std::size_t>(i)]);
  }
  return line;
}

}  // namespace

std::string OutlookHeader(bool withDirectoryServer) {
  return Join(Outlook98Columns(true), withDirectoryServer);
}

std::string OutlookLine(const std::map<int, std::string>& values, bool withDirectoryServer) {
  std::vector<std::string> all(kColumnsWithDirectoryServer);
  for (const auto& v : values) all[static_cast<std::size_t>(v.first)] = v.second;
  return Join(all, withDirectoryServer);
}
