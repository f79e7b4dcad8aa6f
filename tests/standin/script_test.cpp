// Other processes: a VBScript client run by Wine's cscript.exe against the
// registered server, and the dump tool.
#include <gtest/gtest.h>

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

// Posts one contact the way Cardferry would: create the book, and take the
// existing one when that is refused.
std::string PostingScript(const std::string& display, const std::string& email) {
  return "Set session = CreateObject(\"BrennicWorkmeshSession\")\r\n"
         "session.Login\r\n"
         "Set root = session.RootAccount\r\n"
         "On Error Resume Next\r\n"
         "Set book = root.AddressBooks.Add(\"from Outlook\")\r\n"
         "If Err.Number <> 0 Then\r\n"
         "  Err.Clear\r\n"
         "  Set book = root.AddressBooks.item(\"from Outlook\")\r\n"
         "End If\r\n"
         "On Error Goto 0\r\n"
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
