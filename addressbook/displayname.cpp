#include "addressbook/displayname.h"

std::string DisplayName(const fieldtyp& record) {
  // Slots 0 and 1 are always followed by a space, even when empty.
  std::string name = record[0] + ' ' + record[1] + ' ';
  if (!record[2].empty()) name += record[2] + ' ';
  name += record[3];
  if (!record[4].empty()) name += ' ' + record[4];
  return name;
}

const std::array<FieldMapRow, 17> kFieldMap = {{
    {"Title", 7},
    {"First Name", 1},
    {"Last Name", 3},
    {"Organization", 5},
    {"Department", 6},
    {"Address", 8},
    {"City", 11},
    {"State", 12},
    {"ZIP Code", 13},
    {"Country", 14},
    {"Office Phone Number", 31},  // both phone fields carry the same value
    {"Phone Number", 31},
    {"Fax Number", 30},
    {"Cellular Phone Number", 40},
    {"Employee ID", 74},
    {"Home Phone Number", 37},
    {"Mail Stop", 73},
}};
