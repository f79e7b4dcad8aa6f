#include "addressbook/post.h"

#include "addressbook/displayname.h"

FieldNames::FieldNames() {
  for (std::size_t row = 0; row < kFieldCount; ++row)
    names_[row].AssignWide(kFieldMap[row].name, kFieldMap[row].nameLength);
}

bool PostToPV(fieldtyp& record, const AutoObject& book, const FieldNames& names, UINT codePage) {
  std::string displayName = DisplayName(record);
  AutoObject collection;  // the entries, then each entry's fields
  AutoObject entry;
  LateCall(book, L"AddressBookEntries", {}, &collection);
  LateCall(collection, L"Add", {LateArg::TextRef(displayName), LateArg::TextRef(record[kEmailSlot])},
           &entry, codePage);
  try {
    for (std::size_t row = 0; row < kFieldCount; ++row) {
      // Fields is asked for again for every row, as the program has always
      // spoken to the mail client: a server may hand back a fresh collection
      // each time, and one kept from an earlier row need not take the next.
      LateCall(entry, L"Fields", {}, &collection);
      LateCall(collection, L"add",
               {LateArg::Made(names[row]), LateArg::Integer(1), LateArg::TextRef(record[kFieldMap[row].slot])},
               nullptr, codePage);
    }
  } catch (const EOleError&) {
    return false;
  }
  return true;
}
