// Outlook 98 contact exports, made to measure for tests: the column layout
// of a "Windows CSV" export and lines with chosen values in chosen columns.
#pragma once
#include <map>
#include <string>

// Column positions of the layout with the "Directory Server" column.
namespace column {
constexpr int kTitle = 0, kFirst = 1, kMiddle = 2, kLast = 3, kSuffix = 4, kCompany = 5,
              kDepartment = 6, kJobTitle = 7, kStreet = 8, kCity = 11, kState = 12, kZip = 13,
              kCountry = 14, kFax = 30, kPhone = 31, kHomePhone = 37, kMobile = 40,
              kDirectoryServer = 55, kEmail = 56, kEmailType = 57, kEmailDisplayName = 58,
              kEmail2 = 59, kEmail2Type = 60, kMailStop = 73, kEmployeeId = 74;
}

constexpr int kColumnsWithDirectoryServer = 76;

// The header line; without the directory server column when asked.
std::string OutlookHeader(bool withDirectoryServer = true);

// One contact line: every column quoted, the given values in their columns
// (a double quote inside a value written doubled), the rest empty.
std::string OutlookLine(const std::map<int, std::string>& values, bool withDirectoryServer = true);
