// Other processes: a VBScript client run by Wine's cscript.exe against the
// registered server, and the dump tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/standin/fixture.h"

namespace standin_test {
namespace {

using Lines = std::vector<std::string>;

// cscript's exit code stays 0 after a script error, so a script that ran to
// its end says so with this code.
constexpr long kScriptDone = 42;

class ScriptTest : public StandinTest {
 protected:
  long RunScript(const std::wstring& name, const std::string& script) {
    std::wstring path = FilePath(name);
    WriteBytes(path, script + "WScript.Quit 42\r\n");
    return RunProgram(L"cscript.exe //nologo \"" + path + L"\"");
  }
};

// Opens the target book the way Cardferry does: create it, and take the
// existing one when that is refused.
const std::string kOpenBook =
    "Set root = session.RootAccount\r\n"
    "On Error Resume Next\r\n"
    "Set book = root.AddressBooks.Add(\"from Outlook\")\r\n"
    "If Err.Number <> 0 Then\r\n"
    "  Err.Clear\r\n"
    "  Set book = root.AddressBooks.item(\"from Outlook\")\r\n"
    "End If\r\n"
    "On Error Goto 0\r\n";

// Posts one contact the way Cardferry would.
std::string PostingScript(const std::string& display, const std::string& email) {
  return "Set session = CreateObject(\"BrennicWorkmeshSession\")\r\n"
         "session.Login\r\n"
         + kOpenBook +
         "display = \"" + display + "\"\r\n"
         "email = \"" + email + "\"\r\n"
         "Set entry = book.AddressBookEntries.Add(display, email)\r\n"
         "Set entry = Nothing\r\n"
         "Set book = Nothing\r\n"
         "Set root = Nothing\r\n"
         "Set session = Nothing\r\n";
}

TEST_F(ScriptTest, AScriptCreatesABookAndAnEntryWithFields) {
  std::wstring journal = FilePath(L"journal.jsonl");
  SetEnvironmentVariableW(L"POSTVANE_JOURNAL", journal.c_str());
  ASSERT_EQ(RunScript(L"post.vbs",
                      "Set session = CreateObject(\"BrennicWorkmeshSession\")\r\n"
                      "session.login\r\n"
                      "Set book = session.RootAccount.AddressBooks.Add(\"from Outlook\")\r\n"
                      "display = \"Dr. Ann Lee\"\r\n"
                      "email = \"ann@example.com\"\r\n"
                      "Set entry = book.AddressBookEntries.Add(display, email)\r\n"
                      "title = \"Dr.\"\r\n"
                      "entry.Fields.add \"Title\", 1, title\r\n"
                      "entry.fields.ADD \"City\", 1, \"Springfield\"\r\n"
                      "Set entry = Nothing\r\n"
                      "Set book = Nothing\r\n"
                      "Set session = Nothing\r\n"),
            kScriptDone);
  EXPECT_EQ(StoreLines(),
            Lines({
                R"({"op":"book","book":1,"name":"from Outlook"})",
                R"({"op":"entry","book":1,"entry":1,"display":"Dr. Ann Lee","email":"ann@example.com"})",
                R"({"op":"field","entry":1,"name":"Title","kind":1,"value":"Dr."})",
                R"({"op":"field","entry":1,"name":"City","kind":1,"value":"Springfield"})",
            }));
  // The script host released every object it was handed.
  Lines lines = ReadLines(journal);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"event":"detach","live":0})");
}

TEST_F(ScriptTest, ALaterProcessFindsTheBookAnEarlierOneCreated) {
  ASSERT_EQ(RunScript(L"ann.vbs", PostingScript("Ann", "ann@example.com")), kScriptDone);
  ASSERT_EQ(RunScript(L"bo.vbs", PostingScript("Bo", "bo@example.com")), kScriptDone);
  EXPECT_EQ(StoreLines(),
            Lines({
                R"({"op":"book","book":1,"name":"from Outlook"})",
                R"({"op":"entry","book":1,"entry":1,"display":"Ann","email":"ann@example.com"})",
                R"({"op":"entry","book":1,"entry":2,"display":"Bo","email":"bo@example.com"})",
            }));
}

// Posts `count` entries named prefix1, prefix2, ..., each with its name again
// in the field City, into the book "from Outlook", as two clients at once do.
// Once logged in it creates the file `ready` and waits for the file `go`.
std::string PostingManyScript(const std::string& prefix, int count, const std::string& ready,
                              const std::string& go) {
  return "Set session = CreateObject(\"BrennicWorkmeshSession\")\r\n"
         "session.Login\r\n"
         "Set files = CreateObject(\"Scripting.FileSystemObject\")\r\n"
         "files.CreateTextFile(\"" + ready + "\").Close\r\n"
         // Wine's script host has no WScript.Sleep.
         "Do Until files.FileExists(\"" + go + "\")\r\n"
         "Loop\r\n"
         + kOpenBook +
         "Set entries = book.AddressBookEntries\r\n"
         "For i = 1 To " + std::to_string(count) + "\r\n"
         "  display = \"" + prefix + "\" & i\r\n"
         "  email = display & \"@example.com\"\r\n"
         "  Set entry = entries.Add(display, email)\r\n"
         "  entry.Fields.add \"City\", 1, display\r\n"
         "Next\r\n";
}

// Two processes, each with a session of its own on one profile, posting at
// the same time: every line of the store whole, one book, every entry of
// both kept under an id of its own, and each field on its own entry.
TEST_F(ScriptTest, TwoProcessesPostingAtOnceKeepEveryEntry) {
  constexpr int kEach = 150;
  const std::wstring go = FilePath(L"go");
  std::vector<HANDLE> processes;
  std::vector<std::wstring> readies;
  for (const wchar_t* prefix : {L"A", L"B"}) {
    std::wstring path = FilePath(std::wstring(L"post") + prefix + L".vbs");
    readies.push_back(FilePath(std::wstring(L"ready") + prefix));
    WriteBytes(path, PostingManyScript(Utf8(prefix), kEach, Utf8(readies.back()), Utf8(go)) +
                         "WScript.Quit 42\r\n");
    std::wstring line = L"cscript.exe //nologo \"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    processes.push_back(process.hProcess);
  }
  // Both have opened the store before either posts.
  for (const std::wstring& ready : readies) {
    for (int i = 0; i < 3000 && GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(10);
  }
  WriteBytes(go, "");
  for (HANDLE process : processes) {
    EXPECT_EQ(WaitForSingleObject(process, 90000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, static_cast<DWORD>(kScriptDone));
    CloseHandle(process);
  }

  int books = 0;
  std::map<int, std::string> entries;  // id -> display
  std::map<std::string, int> fieldsOf;  // City value -> entry id
  for (const std::string& line : StoreLines()) {
    SCOPED_TRACE(line);
    int book = 0, id = 0, used = 0;
    char display[64] = {}, email[64] = {};
    if (line == R"({"op":"book","book":1,"name":"from Outlook"})") {
      ++books;
    } else if (std::sscanf(line.c_str(),
                           R"({"op":"entry","book":%d,"entry":%d,"display":"%63[^"]","email":"%63[^"]"}%n)",
                           &book, &id, display, email, &used) == 4 &&
               used == static_cast<int>(line.size())) {
      EXPECT_EQ(book, 1);
      EXPECT_EQ(std::string(email), std::string(display) + "@example.com");
      EXPECT_TRUE(entries.emplace(id, display).second) << "entry id " << id << " twice";
    } else if (std::sscanf(line.c_str(), R"({"op":"field","entry":%d,"name":"City","kind":1,"value":"%63[^"]"}%n)",
                           &id, display, &used) == 2 &&
               used == static_cast<int>(line.size())) {
      EXPECT_TRUE(fieldsOf.emplace(display, id).second) << "field of " << display << " twice";
    } else {
      ADD_FAILURE() << "not a whole line of the store";
    }
  }
  EXPECT_EQ(books, 1);
  EXPECT_EQ(entries.size(), 2u * kEach);
  EXPECT_EQ(fieldsOf.size(), 2u * kEach);
  for (const auto& field : fieldsOf) {
    auto entry = entries.find(field.second);
    ASSERT_NE(entry, entries.end()) << field.first;
    EXPECT_EQ(entry->second, field.first) << "a field landed on another process's entry";
  }
}

TEST_F(StandinTest, DumpPrintsBooksEntriesAndFields) {
  ASSERT_TRUE(CreateDirectoryW(home_.c_str(), nullptr));
  WriteBytes(home_ + L"\\store.jsonl",
             "{\"op\":\"book\",\"book\":1,\"name\":\"from Outlook\"}\n"
             "{\"op\":\"entry\",\"book\":1,\"entry\":1,\"display\":\"Dr. Ann Lee\",\"email\":\"ann@example.com\"}\n"
             "{\"op\":\"field\",\"entry\":1,\"name\":\"Title\",\"kind\":1,\"value\":\"Dr.\"}\n"
             "{\"op\":\"book\",\"book\":2,\"name\":\"Caf\xC3\xA9\"}\n"
             "{\"op\":\"field\",\"entry\":1,\"name\":\"City\",\"kind\":2,\"value\":\"K\\u00f6ln\\u0009\"}\n"
             "{\"op\":\"entry\",\"book\":2,\"entry\":2,\"display\":\"Bo\",\"email\":\"\"}\n"
             "{\"op\":\"entry\",\"book\":1,\"entry\":3,\"display\":\"Cy \\\"C\\\"\",\"email\":\"cy@example.com\"}\n"
             "not a line of the store\n"
             "{\"op\":\"field\",\"entry\":9,\"name\":\"Orphan\",\"kind\":1,\"value\":\"\"}\n"
             "{\"op\":\"entry\",\"book\":1,\"entry\":4,\"disp");
  const std::string expected =
      "Book 1 \"from Outlook\"\n"
      "  Entry 1 \"Dr. Ann Lee\", e-mail \"ann@example.com\"\n"
      "    Title = \"Dr.\"\n"
      "    City (kind 2) = \"K\xC3\xB6ln\\u0009\"\n"
      "  Entry 3 \"Cy \\\"C\\\"\", e-mail \"cy@example.com\"\n"
      "Book 2 \"Caf\xC3\xA9\"\n"
      "  Entry 2 \"Bo\", e-mail \"\"\n"
      "2 books, 3 entries, 2 fields; 3 lines not understood\n";
  std::wstring dump = L"\"" + StandinBuildFile(L"standin-dump.exe") + L"\"";
  std::wstring output = FilePath(L"dump.txt");

  // The folder named, and the profile of POSTVANE_HOME by default.
  ASSERT_EQ(RunProgram(dump + L" \"" + home_ + L"\"", output), 0);
  EXPECT_EQ(ReadBytes(output), expected);
  ASSERT_EQ(RunProgram(dump, output), 0);
  EXPECT_EQ(ReadBytes(output), expected);

  EXPECT_EQ(RunProgram(dump + L" \"" + FilePath(L"elsewhere") + L"\"", output), 1);
}

}  // namespace
}  // namespace standin_test
