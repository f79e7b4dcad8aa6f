// What one session and every object reached from it share: the settings read
// from the environment when the session was created, and the store once
// Login has opened it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "standin/faults.h"
#include "standin/journal.h"
#include "standin/store.h"

namespace standin {

struct Context {
  std::wstring home;                    // POSTVANE_HOME or the default
  bool duplicateBooks = false;          // POSTVANE_DUPLICATE_BOOKS=1
  std::shared_ptr<FaultRules> faults;   // null when POSTVANE_FAIL is empty
  std::shared_ptr<Journal> journal;     // null when POSTVANE_JOURNAL is empty
  std::shared_ptr<Store> store;         // set by Login
};

// Reads the environment for a new session. Fails when a factory.create rule
// fires or when POSTVANE_FAIL or POSTVANE_JOURNAL cannot be used.
HRESULT NewContext(std::shared_ptr<Context>& context);

// Appends {"event":"detach","live":N} to the last journal in use, if any.
void JournalDetach(long live);

}  // namespace standin
