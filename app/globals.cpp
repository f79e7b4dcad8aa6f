#include "app/globals.h"

#include "addressbook/session.h"
#include "export/contact.h"

std::string ProgramDir;

void ReleaseModuleGlobals() {
  std::string().swap(ProgramDir);
  ReleaseSession();
  for (std::string& slot : fieldrec) std::string().swap(slot);
}
