// The named fields set on each entry, in the order they are set, and the
// record slot each one's value comes from. Every count of fields is this
// table's size: a field more is a row more.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "export/columns.h"

// The names are plain ASCII, the same in every code page: like the member
// names, they are written in UTF-16, as the server is given them, and sent
// without a conversion.
struct FieldMapRow {
  const wchar_t* name;  // the field's name as the server knows it
  int slot;             // the record's slot that holds its value
  std::size_t nameLength = std::char_traits<wchar_t>::length(name);  // counted once, as the program is built
};

inline constexpr std::array kFieldMap{
    FieldMapRow{L"Title", slots::kJobTitle},
    FieldMapRow{L"First Name", slots::kFirstName},
    FieldMapRow{L"Last Name", slots::kLastName},
    FieldMapRow{L"Organization", slots::kCompany},
    FieldMapRow{L"Department", slots::kDepartment},
    FieldMapRow{L"Address", slots::kBusinessStreet},
    FieldMapRow{L"City", slots::kBusinessCity},
    FieldMapRow{L"State", slots::kBusinessState},
    FieldMapRow{L"ZIP Code", slots::kBusinessPostalCode},
    FieldMapRow{L"Country", slots::kBusinessCountry},
    // Both phone fields carry the same value.
    FieldMapRow{L"Office Phone Number", slots::kBusinessPhone},
    FieldMapRow{L"Phone Number", slots::kBusinessPhone},
    FieldMapRow{L"Fax Number", slots::kBusinessFax},
    FieldMapRow{L"Cellular Phone Number", slots::kMobilePhone},
    FieldMapRow{L"Employee ID", slots::kOrganizationalId},
    FieldMapRow{L"Home Phone Number", slots::kHomePhone},
    FieldMapRow{L"Mail Stop", slots::kOfficeLocation},
};

// The number of fields each entry is given.
inline constexpr std::size_t kFieldCount = kFieldMap.size();
