// What a contact becomes in the address book: its display name and the
// named fields set on its entry.
#pragma once
#include <array>
#include <string>

#include "export/contact.h"

// Slot 0, a space, slot 1, a space; slot 2 and a space when slot 2 is not
// empty; slot 3; a space and slot 4 when slot 4 is not empty.
std::string DisplayName(const fieldtyp& record);

// The slot that holds the contact's e-mail address.
constexpr int kEmailSlot = 56;

struct FieldMapRow {
  const char* name;  // the field's name as the server knows it
  int slot;          // the record's slot that holds its value
};

// The 17 fields, in the order they are set.
extern const std::array<FieldMapRow, 17> kFieldMap;
