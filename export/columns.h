// The columns of an Outlook 98 contacts export, by the record slot that the
// scanner fills from each: one name for every slot the program reads.
#pragma once
#include <array>

namespace slots {

constexpr int kTitle = 0;             // "Title" (Dr., Mr.)
constexpr int kFirstName = 1;
constexpr int kMiddleName = 2;
constexpr int kLastName = 3;
constexpr int kSuffix = 4;
constexpr int kCompany = 5;
constexpr int kDepartment = 6;
constexpr int kJobTitle = 7;
constexpr int kBusinessStreet = 8;
constexpr int kBusinessCity = 11;
constexpr int kBusinessState = 12;
constexpr int kBusinessPostalCode = 13;
constexpr int kBusinessCountry = 14;
constexpr int kBusinessFax = 30;
constexpr int kBusinessPhone = 31;
constexpr int kHomePhone = 37;
constexpr int kMobilePhone = 40;
// Only exports with a "Directory Server" column fill it; without one, the
// columns after it move up a slot.
constexpr int kDirectoryServer = 55;
constexpr int kEmail = 56;
constexpr int kOfficeLocation = 73;
constexpr int kOrganizationalId = 74;
// The last slot the scanner fills; the record's later slots stay empty.
constexpr int kLastScanned = 75;

}  // namespace slots

// The slots the writer reads, with the names of their columns in an export's
// header line, exactly as Outlook writes them in English. Later Outlooks
// write the same names and a few of their own spellings; their 92-column
// export puts the columns after "Birthday" at other positions.
struct NamedColumn {
  int slot;
  const char* name;
  const char* laterName;  // a later Outlook's own spelling, or null
  int laterColumn;        // the column in a later Outlook's export
};

inline constexpr std::array kNamedColumns{
    NamedColumn{slots::kTitle, "Title", nullptr, 0},
    NamedColumn{slots::kFirstName, "First Name", nullptr, 1},
    NamedColumn{slots::kMiddleName, "Middle Name", nullptr, 2},
    NamedColumn{slots::kLastName, "Last Name", nullptr, 3},
    NamedColumn{slots::kSuffix, "Suffix", nullptr, 4},
    NamedColumn{slots::kCompany, "Company", nullptr, 5},
    NamedColumn{slots::kDepartment, "Department", nullptr, 6},
    NamedColumn{slots::kJobTitle, "Job Title", nullptr, 7},
    NamedColumn{slots::kBusinessStreet, "Business Street", nullptr, 8},
    NamedColumn{slots::kBusinessCity, "Business City", nullptr, 11},
    NamedColumn{slots::kBusinessState, "Business State", nullptr, 12},
    NamedColumn{slots::kBusinessPostalCode, "Business Postal Code", nullptr, 13},
    NamedColumn{slots::kBusinessCountry, "Business Country", "Business Country/Region", 14},
    NamedColumn{slots::kBusinessFax, "Business Fax", nullptr, 30},
    NamedColumn{slots::kBusinessPhone, "Business Phone", nullptr, 31},
    NamedColumn{slots::kHomePhone, "Home Phone", nullptr, 37},
    NamedColumn{slots::kMobilePhone, "Mobile Phone", nullptr, 40},
    NamedColumn{slots::kEmail, "E-mail Address", nullptr, 57},
    NamedColumn{slots::kOfficeLocation, "Office Location", nullptr, 78},
    NamedColumn{slots::kOrganizationalId, "Organizational ID Number", nullptr, 79},
};

// A later Outlook's export (Outlook 2000 on): its number of columns, and the
// column of the first address's type ("SMTP", "EX"), which no translation
// changes.
constexpr int kLaterOutlookColumns = 92;
constexpr int kLaterOutlookEmailType = 58;
