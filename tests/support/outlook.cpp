#include "tests/support/outlook.h"

#include <vector>

namespace {

const char* const kColumns[kColumnsWithDirectoryServer] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Home Street", "Home Street 2",
    "Home Street 3", "Home City", "Home State", "Home Postal Code", "Home Country", "Other Street",
    "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country", "Assistant's Phone", "Business Fax", "Business Phone", "Business Phone 2",
    "Callback", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN",
    "Mobile Phone", "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone",
    "TTY/TDD Phone", "Telex", "Account", "Anniversary", "Assistant's Name", "Billing Information",
    "Birthday", "Categories", "Children", "Directory Server", "E-mail Address", "E-mail Type",
    "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type", "E-mail 2 Display Name",
    "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name", "Gender", "Government ID Number",
    "Hobby", "Initials", "Internet Free Busy", "Keywords", "Language", "Location",
    "Office Location", "Organizational ID Number", "Profession"};

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Join(const std::vector<std::string>& values, bool withDirectoryServer) {
  std::string line;
  for (int i = 0; i < kColumnsWithDirectoryServer; ++i) {
    if (!withDirectoryServer && i == column::kDirectoryServer) continue;
    if (!line.empty()) line += ',';
    line += Quoted(values[static_cast<std::size_t>(i)]);
  }
  return line;
}

}  // namespace

std::string OutlookHeader(bool withDirectoryServer) {
  return Join(std::vector<std::string>(kColumns, kColumns + kColumnsWithDirectoryServer),
              withDirectoryServer);
}

std::string OutlookLine(const std::map<int, std::string>& values, bool withDirectoryServer) {
  std::vector<std::string> all(kColumnsWithDirectoryServer);
  for (const auto& v : values) all[static_cast<std::size_t>(v.first)] = v.second;
  return Join(all, withDirectoryServer);
}
