#include "addressbook/displayname.h"

std::string DisplayName(const fieldtyp& record) {
  (void)record;  // TODO
  return std::string();
}

const std::array<FieldMapRow, 17> kFieldMap = {{}};
