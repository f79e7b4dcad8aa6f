#include "export/contact.h"

namespace {

// Emptying keeps a slot's storage for the same column of the next contact,
// which saves an allocation per value; storage grown for a very long value
// is given back, so that one huge value does not stay for the rest of the
// program.
constexpr std::size_t kKeptCapacity = 4096;

}  // namespace

void EmptyRecord(fieldtyp& record) {
  for (std::string& slot : record) {
    if (slot.empty()) continue;  // most columns of a contact are empty
    if (slot.capacity() > kKeptCapacity)
      std::string().swap(slot);
    else
      slot.clear();
  }
}
