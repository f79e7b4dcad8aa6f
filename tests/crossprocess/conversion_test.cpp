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
#include "tests/faults/conversation_cases.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"
#include "tests/support/store.h"
#include "tests/support/usertexts.h"

namespace crossprocess {
namespace {

using faults::Box;
using faults::DrivenProgram;
using faults::RunEnd;

using usertext::kDone;
using usertext::kFieldNames;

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

// Calls failing on their first and on a later call, rows of the in-process
// fault table: the program must show and do the same when the server is a
// program of its own. The test's own hold on the server is the first
// creation of the session object, so the program's creations count one on.
std::vector<faults::Case> CrossProcessCases() {
  std::vector<faults::Case> cases;
  for (const char* name :
       {"create_first_error", "create_second_hr", "login_first_error", "login_second_unknown",
        "root_first_hr", "root_second_error", "books_first_error", "books_third_notobject",
        "add_book_first_notobject", "add_book_second_error", "item_first_error", "item_second_hr",
        "entries_first_error", "entries_third_hr", "entry_add_first_unknown",
        "entry_add_third_notobject", "fields_first_error", "fields_later_hr",
        "field_add_first_error", "field_add_later_unknown"})
    cases.push_back(faults::ShiftCreations(faults::ConversationCaseNamed(name), 1));
  return cases;
}

class CrossProcessFault : public CrossProcess, public testing::WithParamInterface<faults::Case> {};

TEST_P(CrossProcessFault, EndsAsInProcess) {
  const faults::Case& c = GetParam();
  const std::string exportBytes = faults::ContactsExport({"Ann", "Bob", "Cy"});
  WriteBytes(exportPath_, exportBytes);
  DrivenProgram program(folder_, c.faults, c.duplicateBooks);
  ASSERT_TRUE(program.Started());
  {
    // One server for every run of the program, so that "#n" counts across runs.
    ServerHold hold;
    ASSERT_EQ(hold.Result(), S_OK);
    faults::ExpectRunsAsCase(program, c, exportPath_, __FILE__, __LINE__);
    if (HasFatalFailure()) return;
  }
  ExpectServersEndClean(program);
  EXPECT_EQ(ReadBytes(exportPath_), exportBytes);
  faults::ExpectStoreAsCase(program.StoreNow(), c, __FILE__, __LINE__);
}

INSTANTIATE_TEST_SUITE_P(EachCall, CrossProcessFault, testing::ValuesIn(CrossProcessCases()),
                         [](const testing::TestParamInfo<faults::Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crossprocess
