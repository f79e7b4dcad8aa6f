#include "tests/faults/conversation_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "addressbook/fieldmap.h"
#include "tests/support/usertexts.h"

namespace faults {
namespace {

using namespace usertext;

const Box kNoSessionBox{kError, kNoSession};
const Box kNoLoginBox{kError, kNoLogin};
const Box kNoBookBox{kError, kNoBook};
// At the end of a run that left an entry without all its fields.
const Box kOneIncompleteBox{kWarning, kOneIncomplete};
Box Escaped(const char* text) { return {kException, text}; }
const Box kNotAnObjectBox = Escaped(kNotAnObject);
const Box kUnspecified = Escaped(kCallFailed);

// "Ann:all" for an entry with every field of the field table, else "Ann:"
// and the number of its fields.
std::string Summary(const StoredEntry& e) {
  std::string first = e.display.substr(1, e.display.find(' ', 1) - 1);  // " Ann Example"
  if (e.fields.size() == kFieldCount) return first + ":all";
  return first + ":" + std::to_string(e.fields.size());
}

}  // namespace

void PrintTo(const Case& c, std::ostream* os) { *os << c.faults; }

const std::vector<Case>& ConversationCases() {
// clang-format off
  static const std::vector<Case> cases = {
  // Creating the session object: the program says so and ends.
  {"create_first_error",  "factory.create#1=error",       1, {kNoSessionBox}, true, "", {}},
  {"create_first_hr",     "factory.create#1=hr:80004005", 1, {kNoSessionBox}, true, "", {}},
  {"create_second_error", "factory.create#2=error",       2, {kNoSessionBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"create_second_hr",    "factory.create#2=hr:80004005", 2, {kNoSessionBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},

  // Login: the program says so and ends. No result is asked of Login, so a
  // call that answers no object is no failure.
  {"login_first_error",      "session.Login#1=error",       1, {kNoLoginBox}, true, "", {}},
  {"login_first_hr",         "session.Login#1=hr:80004005", 1, {kNoLoginBox}, true, "", {}},
  {"login_first_unknown",    "session.Login#1=unknown",     1, {kNoLoginBox}, true, "", {}},
  {"login_first_notobject",  "session.Login#1=notobject",   1, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"login_second_error",     "session.Login#2=error",       2, {kNoLoginBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"login_second_hr",        "session.Login#2=hr:80004005", 2, {kNoLoginBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"login_second_unknown",   "session.Login#2=unknown",     2, {kNoLoginBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"login_second_notobject", "session.Login#2=notobject",   2, {}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},

  // The root account: the exception box, the window stays and the next run
  // goes through. An account that is no object fails both book steps.
  {"root_first_error",      "session.RootAccount#1=error",       2, {Escaped("The server refused RootAccount.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"root_first_hr",         "session.RootAccount#1=hr:80004005", 2, {kUnspecified}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"root_first_unknown",    "session.RootAccount#1=unknown",     2, {Escaped("Method 'RootAccount' not supported by automation object.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"root_first_notobject",  "session.RootAccount#1=notobject",   1, {kNoBookBox}, true, "", {}},
  {"root_second_error",     "session.RootAccount#2=error",       3, {Escaped("The server refused RootAccount.")}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"root_second_hr",        "session.RootAccount#2=hr:80004005", 3, {kUnspecified}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"root_second_unknown",   "session.RootAccount#2=unknown",     3, {Escaped("Method 'RootAccount' not supported by automation object.")}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"root_second_notobject", "session.RootAccount#2=notobject",   2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},

  // The books collection: a failure while creating the book leads to the
  // look-up, which finds no book on a first run and the book on a second.
  {"books_first_error",      "account.AddressBooks#1=error",       1, {kNoBookBox}, true, "", {}},
  {"books_first_hr",         "account.AddressBooks#1=hr:80004005", 1, {kNoBookBox}, true, "", {}},
  {"books_first_unknown",    "account.AddressBooks#1=unknown",     1, {kNoBookBox}, true, "", {}},
  {"books_first_notobject",  "account.AddressBooks#1=notobject",   1, {kNoBookBox}, true, "", {}},
  {"books_second_error",     "account.AddressBooks#2=error",       2, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"books_second_hr",        "account.AddressBooks#2=hr:80004005", 2, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"books_second_unknown",   "account.AddressBooks#2=unknown",     2, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"books_second_notobject", "account.AddressBooks#2=notobject",   2, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  // The third call is the look-up of a second run, after creating the book
  // was refused because it exists: the program says so and ends.
  {"books_third_error",      "account.AddressBooks#3=error",       2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"books_third_hr",         "account.AddressBooks#3=hr:80004005", 2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"books_third_unknown",    "account.AddressBooks#3=unknown",     2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"books_third_notobject",  "account.AddressBooks#3=notobject",   2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},

  // Creating the book. A book made but not handed back is no target: the
  // first contact fails in the exception box, and the next run finds it.
  // On a second run the stand-in may make a second book of the name, so that
  // the rule alone fails Add: the look-up then finds the first book, silently;
  // a second book made but not handed back is no target either, and stays empty.
  {"add_book_first_error",      "books.Add#1=error",       1, {kNoBookBox}, true, "", {}},
  {"add_book_first_hr",         "books.Add#1=hr:80004005", 1, {kNoBookBox}, true, "", {}},
  {"add_book_first_unknown",    "books.Add#1=unknown",     1, {kNoBookBox}, true, "", {}},
  {"add_book_first_notobject",  "books.Add#1=notobject",   2, {kNotAnObjectBox}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"add_book_second_error",     "books.Add#2=error",       2, {}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}, true, 1},
  {"add_book_second_hr",        "books.Add#2=hr:80004005", 2, {}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}, true, 1},
  {"add_book_second_unknown",   "books.Add#2=unknown",     2, {}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}, true, 1},
  {"add_book_second_notobject", "books.Add#2=notobject",   2, {kNotAnObjectBox}, false, kPosting,
   {"Ann:all", "Bob:all", "Cy:all"}, true, 2},

  // Finding the book: only a second run looks it up (the first one creates it).
  {"item_first_error",      "books.item#1=error",       2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"item_first_hr",         "books.item#1=hr:80004005", 2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"item_first_unknown",    "books.item#1=unknown",     2, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all"}},
  {"item_first_notobject",  "books.item#1=notobject",   3, {kNotAnObjectBox}, false, kDone,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"item_second_error",     "books.item#2=error",       3, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"item_second_hr",        "books.item#2=hr:80004005", 3, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"item_second_unknown",   "books.item#2=unknown",     3, {kNoBookBox}, true, "", {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"item_second_notobject", "books.item#2=notobject",   3, {kNotAnObjectBox}, false, kPosting,
   {"Ann:all", "Bob:all", "Cy:all", "Ann:all", "Bob:all", "Cy:all"}},

  // The entries collection: the run ends at that contact in the exception
  // box, the entries before it stay, and the next run goes through.
  {"entries_first_error",      "book.AddressBookEntries#1=error",       2, {Escaped("The server refused AddressBookEntries.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entries_first_hr",         "book.AddressBookEntries#1=hr:80004005", 2, {kUnspecified}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entries_first_unknown",    "book.AddressBookEntries#1=unknown",     2, {Escaped("Method 'AddressBookEntries' not supported by automation object.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entries_first_notobject",  "book.AddressBookEntries#1=notobject",   2, {kNotAnObjectBox}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entries_third_error",      "book.AddressBookEntries#3=error",       2, {Escaped("The server refused AddressBookEntries.")}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entries_third_hr",         "book.AddressBookEntries#3=hr:80004005", 2, {kUnspecified}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entries_third_unknown",    "book.AddressBookEntries#3=unknown",     2, {Escaped("Method 'AddressBookEntries' not supported by automation object.")}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entries_third_notobject",  "book.AddressBookEntries#3=notobject",   2, {kNotAnObjectBox}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},

  // Creating an entry: likewise. An entry made but not handed back gets no
  // fields, silently, and the import goes on.
  {"entry_add_first_error",     "entries.Add#1=error",       2, {Escaped("The server refused Add.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_first_hr",        "entries.Add#1=hr:80004005", 2, {kUnspecified}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_first_unknown",   "entries.Add#1=unknown",     2, {Escaped("Method 'Add' not supported by automation object.")}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_first_notobject", "entries.Add#1=notobject",   1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"entry_add_third_error",     "entries.Add#3=error",       2, {Escaped("The server refused Add.")}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_third_hr",        "entries.Add#3=hr:80004005", 2, {kUnspecified}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_third_unknown",   "entries.Add#3=unknown",     2, {Escaped("Method 'Add' not supported by automation object.")}, false, kDone,
   {"Ann:all", "Bob:all", "Ann:all", "Bob:all", "Cy:all"}},
  {"entry_add_third_notobject", "entries.Add#3=notobject",   1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:all", "Cy:0"}},

  // An entry's fields: a failure ends that entry's fields silently. Call 20
  // is the third row of the second contact.
  {"fields_first_error",      "entry.Fields#1=error",        1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"fields_first_hr",         "entry.Fields#1=hr:80004005",  1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"fields_first_unknown",    "entry.Fields#1=unknown",      1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"fields_first_notobject",  "entry.Fields#1=notobject",    1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"fields_later_error",      "entry.Fields#20=error",       1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"fields_later_hr",         "entry.Fields#20=hr:80004005", 1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"fields_later_unknown",    "entry.Fields#20=unknown",     1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"fields_later_notobject",  "entry.Fields#20=notobject",   1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},

  // Setting one field: likewise; no result is asked of add.
  {"field_add_first_error",     "fields.add#1=error",        1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"field_add_first_hr",        "fields.add#1=hr:80004005",  1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"field_add_first_unknown",   "fields.add#1=unknown",      1, {kOneIncompleteBox}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"field_add_first_notobject", "fields.add#1=notobject",    1, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
  {"field_add_later_error",     "fields.add#20=error",       1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"field_add_later_hr",        "fields.add#20=hr:80004005", 1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"field_add_later_unknown",   "fields.add#20=unknown",     1, {kOneIncompleteBox}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"field_add_later_notobject", "fields.add#20=notobject",   1, {}, false, kDone, {"Ann:all", "Bob:all", "Cy:all"}},
};
// clang-format on
  return cases;
}

Case ConversationCaseNamed(const std::string& name) {
  for (const Case& c : ConversationCases())
    if (name == c.name) return c;
  std::fprintf(stderr, "no conversation fault case named %s\n", name.c_str());
  std::abort();
}

Case ShiftCreations(Case c, int by) {
  const std::string rule = "factory.create#";
  std::size_t at = c.faults.find(rule);
  if (at != std::string::npos) {
    std::size_t from = at + rule.size();
    std::size_t to = c.faults.find('=', from);
    int n = std::atoi(c.faults.substr(from, to - from).c_str());
    c.faults.replace(from, to - from, std::to_string(n + by));
  }
  return c;
}

namespace {

// A failure at the test's own line: the helpers below check for it.
template <typename Actual, typename Expected>
bool ExpectEqualAt(const char* file, int line, const char* what, const Actual& actual,
                   const Expected& expected) {
  if (actual == expected) return true;
  ADD_FAILURE_AT(file, line) << what << "\n  Actual: " << testing::PrintToString(actual)
                             << "\nExpected: " << testing::PrintToString(expected);
  return false;
}

}  // namespace

void ExpectRunsAsCase(DrivenProgram& program, const Case& c, const std::string& exportPath,
                      const char* file, int line) {
  testing::ScopedTrace trace(file, line, c.name);
  std::vector<Box> boxes;
  RunEnd last = program.ConvertRuns(exportPath, c.runs, boxes);
  if (last.timedOut) {
    ADD_FAILURE_AT(file, line) << "a run did not end in time";
    return;
  }
  ExpectEqualAt(file, line, "the boxes", boxes, c.boxes);
  ExpectEqualAt(file, line, "whether the program ended", last.programEnded, c.closes);
  if (!c.closes) ExpectEqualAt(file, line, "Convert's last caption", last.caption, c.caption);
  DWORD exitCode = 1;
  if (!program.Close(&exitCode)) {
    ADD_FAILURE_AT(file, line) << "the program did not close";
    return;
  }
  ExpectEqualAt(file, line, "the exit code", exitCode, 0ul);
}

void ExpectStoreAsCase(const Store& store, const Case& c, const char* file, int line) {
  testing::ScopedTrace trace(file, line, c.name);
  std::vector<std::string> entries;
  for (const StoredEntry& e : store.EntriesOf("from Outlook")) entries.push_back(Summary(e));
  ExpectEqualAt(file, line, "the entries", entries,
                std::vector<std::string>(c.entries.begin(), c.entries.end()));
  if (c.duplicateBooks) {
    std::size_t books = 0;
    for (const auto& book : store.books) books += book.second == "from Outlook";
    ExpectEqualAt(file, line, "books named \"from Outlook\"", books, c.books);
  }
}

}  // namespace faults
