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
      LateCall(entry, L"Fields", {}, &collection);
      LateCall(collection, L"add",
               {LateArg::Text(row.name), LateArg::Integer(1), LateArg::TextRef(record[row.slot])},
               nullptr, codePage);
    }
  } catch (const EOleError&) {
    return false;
  }
  return true;
}
