#include <exception>

#include "addressbook/displayname.h"
#include "addressbook/latecall.h"
#include "addressbook/session.h"
#include "app/Form1.h"

// Posts the contact in fieldrec as one entry of the target book: the display
// name and e-mail address first, then the 17 named fields. A field the server
// refuses ends that entry's fields silently; the entry stays.
void TForm1::PostToPV() {
  std::string displayName = DisplayName(fieldrec);
  AutoObject collection;  // the entries, then each entry's fields
  AutoObject entry;
  LateCall(TargetBook, L"AddressBookEntries", {}, &collection);
  LateCall(collection, L"Add", {LateArg::TextRef(displayName), LateArg::TextRef(fieldrec[kEmailSlot])},
           &entry);
  try {
    for (const FieldMapRow& row : kFieldMap) {
      LateCall(entry, L"Fields", {}, &collection);
      LateCall(collection, L"add",
               {LateArg::Text(row.name), LateArg::Integer(1), LateArg::TextRef(fieldrec[row.slot])},
               nullptr);
    }
  } catch (const std::exception&) {
  }
}
