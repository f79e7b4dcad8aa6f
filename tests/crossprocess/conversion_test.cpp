// Cardferry.exe against the stand-in as a local server, a program of its
// own: accented texts, a by-reference text the server rewrites, the exact
// conversation, every call failing on its first and a later call, and the
// window answering sent messages while a call is out. The scripts run these
// with the 64-bit server registered for both registry views, for the 64-bit
// and for the 32-bit program.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "addressbook/fieldmap.h"
#include "tests/crossprocess/localserver.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"
#include "tests/support/store.h"

namespace crossprocess {
namespace {

using faults::Box;
using faults::DrivenProgram;
using faults::RunEnd;

const char kDone[] = "&Convert";
const char* const kFieldNames[kFieldCount] = {
    "Title",   "First Name",          "Last Name",    "Organization",          "Department",
    "Address", "City",                "State",        "ZIP Code",              "Country",
    "Office Phone Number", "Phone Number", "Fax Number", "Cellular Phone Number", "Employee ID",
    "Home Phone Number", "Mail Stop"};

class CrossProcess : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LocalServerRegistered())
        << "the stand-in is not registered as a local server only (tests/crossprocess/local_server.sh)";
    folder_ = NewTempFolder("xproc");
    journal_ = folder_ + "\\journal.jsonl";
    exportPath_ = folder_ + "\\contacts.csv";
  }
  void TearDown() override { faults::RemoveTree(folder_); }

  // Once the program has ended: every server process of the test ends by
  // itself, with none of its objects left alive.
  void ExpectServersEndClean(const DrivenProgram& program) {
    std::vector<DWORD> servers = ServerProcesses(journal_);
    ASSERT_FALSE(servers.empty()) << "no server process served the program";
    for (DWORD pid : servers) {
      if (!ProcessEnds(pid, 15000)) {
        ADD_FAILURE() << "server process " << pid << " still runs";
        KillProcess(pid);
      }
    }
    EXPECT_EQ(program.LiveAtDetach(), 0) << "objects of the mail client still held at the end";
  }

  std::vector<Json> Invokes() const {
    std::vector<Json> calls;
    for (const Json& line : ReadJsonLines(journal_))
      if (line["call"].text == "Invoke") calls.push_back(line);
    return calls;
  }

  std::string folder_, journal_, exportPath_;
};

// Contacts with Windows-1252 letters beyond ASCII, as Outlook 98 writes them.
struct Contact {
  std::string first, last, company, city;
};
const Contact kAccented[] = {
    {"Zo\xEB", "M\xFCller", "Caf\xE9 Gro\xDF", "K\xF6ln"},
    {"Fran\xE7ois", "\xC5str\xF6m", "\xC6gir & S\xF8n", "Malm\xF6"},
    {"Ann", "Lee", "Acme", "Springfield"},
};

std::string AccentedExport() {
  using namespace column;
  std::string bytes = OutlookHeader() + "\r\n";
  for (const Contact& c : kAccented)
    bytes += OutlookLine({{kFirst, c.first}, {kLast, c.last}, {kCompany, c.company}, {kCity, c.city},
                          {kEmail, "c@example.com"}, {kPhone, "555-0100"}}) +
             "\r\n";
  return bytes;
}

TEST_F(CrossProcess, AccentedContactsArriveAsSentInTheSameConversation) {
  const std::string exportBytes = AccentedExport();
  WriteBytes(exportPath_, exportBytes);
  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  RunEnd end = program.Convert(exportPath_);
  ASSERT_FALSE(end.timedOut);
  EXPECT_TRUE(end.boxes.empty());
  EXPECT_EQ(end.caption, kDone);
  DWORD exitCode = 1;
  ASSERT_TRUE(program.Close(&exitCode));
  EXPECT_EQ(exitCode, 0u);
  ExpectServersEndClean(program);
  EXPECT_EQ(ReadBytes(exportPath_), exportBytes);

  std::vector<StoredEntry> entries = program.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Contact& c = kAccented[i];
    SCOPED_TRACE(c.first);
    EXPECT_EQ(entries[i].display, " " + c.first + " " + c.last);
    EXPECT_EQ(entries[i].Field("First Name"), c.first);
    EXPECT_EQ(entries[i].Field("Last Name"), c.last);
    EXPECT_EQ(entries[i].Field("Organization"), c.company);
    EXPECT_EQ(entries[i].Field("City"), c.city);
    EXPECT_EQ(entries[i].fields.size(), kFieldCount);
  }

  // The conversation as the server heard it: the session's steps once, then
  // per contact the entry and its 17 fields, each text a BSTR passed by
  // reference but the book's and the fields' names.
  std::vector<Json> calls = Invokes();
  ASSERT_EQ(calls.size(), 4u + 3u * (2u + 2u * kFieldCount));
  const char* const opening[][2] = {{"session", "Login"}, {"session", "RootAccount"},
                                    {"account", "AddressBooks"}, {"books", "Add"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(calls[i]["object"].text, opening[i][0]);
    EXPECT_EQ(calls[i]["member"].text, opening[i][1]);
    EXPECT_EQ(calls[i]["hr"].text, "0x00000000");
  }
  EXPECT_EQ(calls[3]["args"].items.at(0)["value"].text, "from Outlook");
  std::size_t at = 4;
  for (const Contact& c : kAccented) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(calls[at]["object"].text, "book");
    EXPECT_EQ(calls[at]["member"].text, "AddressBookEntries");
    const Json& entryAdd = calls[at + 1];
    EXPECT_EQ(entryAdd["object"].text, "entries");
    EXPECT_EQ(entryAdd["member"].text, "Add");
    EXPECT_EQ(entryAdd["args"].items.at(0)["vt"].text, "BSTR|BYREF");
    EXPECT_EQ(entryAdd["args"].items.at(1)["vt"].text, "BSTR|BYREF");
    EXPECT_EQ(entryAdd["args"].items.at(1)["value"].text, AnsiToUtf8(" " + c.first + " " + c.last));
    for (std::size_t k = 0; k < kFieldCount; ++k) {
      const Json& fields = calls[at + 2 + 2 * k];
      const Json& fieldAdd = calls[at + 3 + 2 * k];
      EXPECT_EQ(fields["member"].text, "Fields");
      EXPECT_EQ(fieldAdd["member"].text, "add");
      EXPECT_EQ(fieldAdd["args"].items.at(0)["vt"].text, "BSTR|BYREF");
      EXPECT_EQ(fieldAdd["args"].items.at(2)["value"].text, kFieldNames[k]);
    }
    EXPECT_EQ(calls[at + 3 + 2 * 1]["args"].items.at(0)["value"].text, AnsiToUtf8(c.first));
    EXPECT_EQ(calls[at + 3 + 2 * 3]["args"].items.at(0)["value"].text, AnsiToUtf8(c.company));
    EXPECT_EQ(calls[at + 3 + 2 * 6]["args"].items.at(0)["value"].text, AnsiToUtf8(c.city));
    at += 2 + 2 * kFieldCount;
  }
}

// The server changes a text passed by reference; the changed text comes
// back to the program across the processes, and the next row sends it.
TEST_F(CrossProcess, TextRewrittenByTheServerIsWhatTheNextRowSends) {
  WriteBytes(exportPath_, faults::ContactsExport({"Ann", "Bob"}));
  DrivenProgram program(folder_, "fields.add:Office Phone Number=rewrite:555-9999");
  ASSERT_TRUE(program.Started());
  RunEnd end = program.Convert(exportPath_);
  ASSERT_FALSE(end.timedOut);
  EXPECT_TRUE(end.boxes.empty());
  DWORD exitCode = 1;
  ASSERT_TRUE(program.Close(&exitCode));
  ExpectServersEndClean(program);
  std::vector<StoredEntry> entries = program.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 2u);
  for (const StoredEntry& e : entries) {
    EXPECT_EQ(e.Field("Office Phone Number"), "555-0100");
    EXPECT_EQ(e.Field("Phone Number"), "555-9999");
  }
}

// While a call to the server is out, the program's COM loop still answers
// messages sent to its windows: here WM_GETTEXT to Convert, answered before
// the slow call has returned. A test of a second click arriving so can send
// BM_CLICK the same way.
TEST_F(CrossProcess, WindowAnswersSentMessagesWhileACallIsOut) {
  WriteBytes(exportPath_, faults::ContactsExport({"Ann"}));
  DrivenProgram program(folder_, "session.Login=delay:4000");
  ASSERT_TRUE(program.Started());
  RunEnd end;
  std::thread run([&] { end = program.Convert(exportPath_); });
  // Checked here, with the run still going on another thread; that thread
  // is waited for whatever they find.
  [&] {
    ASSERT_TRUE(WaitForJournalLine(journal_, "GetIDsOfNames", "Login", 30000));
    HWND convert = ConvertButton(program.Id());
    ASSERT_TRUE(convert);
    char text[64] = {};
    DWORD_PTR got = 0;
    const DWORD sent = GetTickCount();
    ASSERT_TRUE(SendMessageTimeoutA(convert, WM_GETTEXT, sizeof text,
                                    reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 3000, &got));
    const DWORD answeredAfter = GetTickCount() - sent;
    EXPECT_FALSE(WaitForJournalLine(journal_, "Invoke", "Login", 0))
        << "answered only after the call (" << answeredAfter << " ms)";
    EXPECT_STRNE(text, "");
  }();
  run.join();
  EXPECT_FALSE(end.timedOut);
  EXPECT_TRUE(end.boxes.empty());
  EXPECT_EQ(end.caption, kDone);
  DWORD exitCode = 1;
  ASSERT_TRUE(program.Close(&exitCode));
  ExpectServersEndClean(program);
  EXPECT_EQ(program.StoreNow().EntriesOf("from Outlook").size(), 1u);
}

// A click sent by another program while a call is out re-enters the window
// (COM's loop dispatches sent messages): on Convert or on Open it starts
// nothing, and the run goes on to its end alone.
TEST_F(CrossProcess, ClickSentWhileACallIsOutStartsNoSecondRun) {
  WriteBytes(exportPath_, faults::ContactsExport({"Ann", "Bob"}));
  DrivenProgram program(folder_, "session.Login=delay:3000");
  ASSERT_TRUE(program.Started());
  RunEnd end;
  struct Run {
    DrivenProgram* program;
    std::string path;
    RunEnd* end;
  } run = {&program, exportPath_, &end};
  std::thread converting([&run] { *run.end = run.program->Convert(run.path); });
  [&] {
    ASSERT_TRUE(WaitForJournalLine(journal_, "GetIDsOfNames", "Login", 30000));
    HWND convert = ConvertButton(program.Id());
    ASSERT_TRUE(convert);
    HWND open = GetWindow(convert, GW_HWNDNEXT);
    DWORD_PTR got = 0;
    // As an accessibility tool presses a button, and as a button tells its
    // window it was clicked.
    EXPECT_TRUE(SendMessageTimeoutA(convert, BM_CLICK, 0, 0, SMTO_NORMAL, 3000, &got));
    EXPECT_TRUE(SendMessageTimeoutA(GetParent(convert), WM_COMMAND,
                                    MAKEWPARAM(GetDlgCtrlID(convert), BN_CLICKED),
                                    reinterpret_cast<LPARAM>(convert), SMTO_NORMAL, 3000, &got));
    EXPECT_TRUE(SendMessageTimeoutA(open, BM_CLICK, 0, 0, SMTO_NORMAL, 3000, &got))
        << "the Open dialog was shown inside the run";
    EXPECT_FALSE(WaitForJournalLine(journal_, "Invoke", "Login", 0)) << "answered only after the call";
  }();
  converting.join();
  EXPECT_FALSE(end.timedOut);
  EXPECT_TRUE(end.boxes.empty());
  EXPECT_EQ(end.caption, kDone);
  int logins = 0;
  for (const Json& call : Invokes())
    if (call["member"].text == "Login") ++logins;
  EXPECT_EQ(logins, 1) << "a second run started inside the first";
  DWORD exitCode = 1;
  ASSERT_TRUE(program.Close(&exitCode));
  ExpectServersEndClean(program);
  EXPECT_EQ(program.StoreNow().EntriesOf("from Outlook").size(), 2u);
}

// Each call failing on its first and on a later call, as the in-process
// fault tests run them; the program must show and do the same when the
// server is a program of its own.
const Box kNoSession{"Error", "Unable to create OLE link to Postvane!"};
const Box kNoLogin{"Error", "Unable to access Postvane!"};
const Box kNoBook{"Error", "Unable to access or create address book!"};
Box Escaped(const char* text) { return {"Cardferry", text}; }
const Box kUnspecified = Escaped("Call failed.");
const Box kNotAnObject = Escaped("Variant does not reference an automation object.");
// At the end of a run that left an entry without all its fields.
const Box kOneIncomplete{"Warning", "1 entry was created without all its fields: the mail client refused a field."};

struct Case {
  const char* name;
  const char* faults;
  int runs;
  std::vector<Box> boxes;
  bool closes;
  const char* caption;
  std::vector<const char*> entries;  // first name and number of fields, "all" for every one
  bool duplicateBooks = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.faults; }

// "Ann:all" for an entry with every field of the field table, else "Ann:"
// and the number of its fields.
std::string Summary(const StoredEntry& e) {
  std::string first = e.display.substr(1, e.display.find(' ', 1) - 1);
  if (e.fields.size() == kFieldCount) return first + ":all";
  return first + ":" + std::to_string(e.fields.size());
}

#define ABC "Ann:all", "Bob:all", "Cy:all"
// clang-format off
const Case kCases[] = {
  // The test's own hold on the server is the first creation.
  {"create_first",  "factory.create#2=error", 1, {kNoSession}, true, "", {}},
  {"create_second", "factory.create#3=hr:80004005", 2, {kNoSession}, true, "", {ABC}},
  {"login_first",   "session.Login#1=error", 1, {kNoLogin}, true, "", {}},
  {"login_second",  "session.Login#2=unknown", 2, {kNoLogin}, true, "", {ABC}},
  {"root_first",    "session.RootAccount#1=hr:80004005", 2, {kUnspecified}, false, kDone, {ABC}},
  {"root_second",   "session.RootAccount#2=error", 3, {Escaped("The server refused RootAccount.")}, false, kDone, {ABC, ABC}},
  {"books_first",   "account.AddressBooks#1=error", 1, {kNoBook}, true, "", {}},
  {"books_third",   "account.AddressBooks#3=notobject", 2, {kNoBook}, true, "", {ABC}},
  {"add_book_first",  "books.Add#1=notobject", 2, {kNotAnObject}, false, kDone, {ABC}},
  {"add_book_second", "books.Add#2=error", 2, {}, false, kDone, {ABC, ABC}, true},
  {"item_first",    "books.item#1=error", 2, {kNoBook}, true, "", {ABC}},
  {"item_second",   "books.item#2=hr:80004005", 3, {kNoBook}, true, "", {ABC, ABC}},
  {"entries_first", "book.AddressBookEntries#1=error", 2, {Escaped("The server refused AddressBookEntries.")}, false, kDone, {ABC}},
  {"entries_third", "book.AddressBookEntries#3=hr:80004005", 2, {kUnspecified}, false, kDone, {"Ann:all", "Bob:all", ABC}},
  {"entry_add_first", "entries.Add#1=unknown", 2, {Escaped("Method 'Add' not supported by automation object.")}, false, kDone, {ABC}},
  {"entry_add_third", "entries.Add#3=notobject", 1, {kOneIncomplete}, false, kDone, {"Ann:all", "Bob:all", "Cy:0"}},
  {"fields_first",  "entry.Fields#1=error", 1, {kOneIncomplete}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"fields_later",  "entry.Fields#20=hr:80004005", 1, {kOneIncomplete}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
  {"field_add_first", "fields.add#1=error", 1, {kOneIncomplete}, false, kDone, {"Ann:0", "Bob:all", "Cy:all"}},
  {"field_add_later", "fields.add#20=unknown", 1, {kOneIncomplete}, false, kDone, {"Ann:all", "Bob:2", "Cy:all"}},
};
// clang-format on
#undef ABC

class CrossProcessFault : public CrossProcess, public testing::WithParamInterface<Case> {};

TEST_P(CrossProcessFault, EndsAsInProcess) {
  const Case& c = GetParam();
  const std::string exportBytes = faults::ContactsExport({"Ann", "Bob", "Cy"});
  WriteBytes(exportPath_, exportBytes);
  DrivenProgram program(folder_, c.faults, c.duplicateBooks);
  ASSERT_TRUE(program.Started());
  {
    // One server for every run of the program, so that "#n" counts across runs.
    ServerHold hold;
    ASSERT_EQ(hold.Result(), S_OK);
    std::vector<Box> boxes;
    RunEnd last = program.ConvertRuns(exportPath_, c.runs, boxes);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(last.programEnded, c.closes);
    if (!c.closes) {
      EXPECT_EQ(last.caption, c.caption);
    }
    DWORD exitCode = 1;
    ASSERT_TRUE(program.Close(&exitCode));
    EXPECT_EQ(exitCode, 0u);
  }
  ExpectServersEndClean(program);
  EXPECT_EQ(ReadBytes(exportPath_), exportBytes);
  std::vector<std::string> entries;
  for (const StoredEntry& e : program.StoreNow().EntriesOf("from Outlook")) entries.push_back(Summary(e));
  EXPECT_EQ(entries, std::vector<std::string>(c.entries.begin(), c.entries.end()));
}

INSTANTIATE_TEST_SUITE_P(EachCall, CrossProcessFault, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crossprocess
