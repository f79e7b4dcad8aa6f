// The name a contact is shown by in the address book.
#pragma once
#include <string>

#include "addressbook/fieldmap.h"
#include "export/contact.h"

// Slot 0, a space, slot 1, a space; slot 2 and a space when slot 2 is not
// empty; slot 3; a space and slot 4 when slot 4 is not empty.
std::string DisplayName(const fieldtyp& record);

// The slot that holds the contact's e-mail address, given when the entry is
// created.
constexpr int kEmailSlot = slots::kEmail;
