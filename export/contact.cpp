#include "export/contact.h"

fieldtyp fieldrec;
bool DirServer = false;

void EmptyRecord(fieldtyp& record) {
  for (std::string& slot : record) slot.clear();
}
