// Every call Cardferry makes to the mail client, failing on its first and on
// a later call in each way the stand-in can fail it: what the user is then
// shown, whether the program ends itself and what the address book holds.
// One table for the stand-in in the program's process and as a program of
// its own.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/driven.h"
#include "tests/support/store.h"

namespace faults {

struct Case {
  const char* name;
  std::string faults;  // POSTVANE_FAIL
  int runs;            // clicks on Convert, the last one ending the program when it closes
  std::vector<Box> boxes;  // every box of every run, in order
  bool closes;             // the program ends itself after its last run
  const char* caption;     // Convert's caption after the last run, when the window stays
  // The entries in the book at the end, each as first name and number of
  // fields ("all" for every field of the table).
  std::vector<const char*> entries;
  // The stand-in creates a second book of an existing name instead of
  // refusing it, so that only the fault rule makes creating the book fail.
  bool duplicateBooks = false;
  std::size_t books = 1;  // books of that name at the end, counted with duplicateBooks
};

void PrintTo(const Case& c, std::ostream* os);

// Every case, for an export of the contacts Ann, Bob and Cy.
const std::vector<Case>& ConversationCases();

// The case of that name; a name that is in no row ends the test program.
Case ConversationCaseNamed(const std::string& name);

// The case with its "factory.create#n" rule counting `by` creations more,
// for a test that creates the session object itself before the program does.
Case ShiftCreations(Case c, int by);

// Clicks Convert as often as the case says and closes the program: the boxes,
// the end of the last run and the program's exit as the case says. Failures
// name the caller's file and line.
void ExpectRunsAsCase(DrivenProgram& program, const Case& c, const std::string& exportPath,
                      const char* file, int line);

// The book "from Outlook" in the store as the case says.
void ExpectStoreAsCase(const Store& store, const Case& c, const char* file, int line);

}  // namespace faults
