// The named fields set on each entry, in the order they are set, and the
// record slot each one's value comes from. Every count of fields is this
// table's size: a field more is a row more.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "export/columns.h"

struct FieldMapRow {
  const char* name;  // the field's name as the server knows it
  int slot;          // the record's slot that holds its value
  std::size_t nameLength = std::char_traits<char>::length(name);  // counted once, as the program is built
};

inline constexpr std::array kFieldMap{
    FieldMapRow{"Title", slots::kJobTitle},
    FieldMapRow{"First Name", slots::kFirstName},
    FieldMapRow{"Last Name", slots::kLastName},
    FieldMapRow{"Organization", slots::kCompany},
    FieldMapRow{"Department", slots::kDepartment},
    FieldMapRow{"Address", slots::kBusinessStreet},
    FieldMapRow{"City", slots::kBusinessCity},
    FieldMapRow{"State", slots::kBusinessState},
    FieldMapRow{"ZIP Code", slots::kBusinessPostalCode},
    FieldMapRow{"Country", slots::kBusinessCountry},
    // Both phone fields carry the same value.
    FieldMapRow{"Office Phone Number", slots::kBusinessPhone},
    FieldMapRow{"Phone Number", slots::kBusinessPhone},
    FieldMapRow{"Fax Number", slots::kBusinessFax},
    FieldMapRow{"Cellular Phone Number", slots::kMobilePhone},
    FieldMapRow{"Employee ID", slots::kOrganizationalId},
    FieldMapRow{"Home Phone Number", slots::kHomePhone},
    FieldMapRow{"Mail Stop", slots::kOfficeLocation},
};

// The number of fields each entry is given.
inline constexpr std::size_t kFieldCount = kFieldMap.size();
