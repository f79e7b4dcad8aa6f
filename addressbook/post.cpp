#include "addressbook/post.h"

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"

bool PostToPV(fieldtyp& record, const AutoObject& book, UINT codePage) {
  std::string displayName = DisplayName(record);
  AutoObject collection;  // the entries, then each entry's fields
  AutoObject entry;
  LateCall(book, L"AddressBookEntries", {}, &collection);
  LateCall(collection, L"Add", {LateArg::TextRef(displayName), LateArg::TextRef(record[kEmailSlot])},
           &entry, codePage);
  try {
    for (const FieldMapRow& row : kFieldMap) {
      // Fields is asked for again for every row, as the program has always
      // spoken to the mail client: a server may hand back a fresh collection
      // each time, and one kept from an earlier row need not take the next.
      LateCall(entry, L"Fields", {}, &collection);
      LateCall(collection, L"add",
               {LateArg::WideText({row.name, row.nameLength}), LateArg::Integer(1), LateArg::TextRef(record[row.slot])},
               nullptr, codePage);
    }
  } catch (const EOleError&) {
    return false;
  }
  return true;
}
