// What the program keeps from one conversion run to the next. Everything
// else a run uses lives only as long as the run.
#pragma once
#include <string>

#include "addressbook/session.h"
#include "export/contact.h"

struct ProgramState {
  // The folder of the running program, recorded by every run that gets as
  // far as logging in; the Open dialog's initial folder. Empty until then.
  std::string ProgramDir;
  // The session object, root account and target book of the last run.
  Session session;
  // The last contact line scanned.
  fieldtyp fieldrec;
  // The last run's export has the optional "Directory Server" column.
  bool DirServer = false;

  // Releases everything at shut-down, in order: the program directory; the
  // target book, root account and session object; the record's texts.
  void Release();
};
