// The server process dies while the program posts contacts: the call out
// fails, the program shows it as any failed automation call and goes on
// running; what was posted stays; a later run finds no server to be had.
// Run by server_dies.sh, which restarts Wine's server after it: Wine keeps a
// dead server's class registered until then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/crossprocess/localserver.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/usertexts.h"

namespace crossprocess {
namespace {

using faults::Box;

// The system's text for a code, as the exception box shows it.
std::string SystemText(HRESULT hr) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(hr), 0, text, sizeof text, nullptr);
  std::string s(text, length);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::vector<std::string> Entries(const faults::DrivenProgram& program) {
  std::vector<std::string> entries;
  for (const StoredEntry& e : program.StoreNow().EntriesOf("from Outlook"))
    entries.push_back(e.display + ":" + std::to_string(e.fields.size()));
  return entries;
}

TEST(ServerDies, WhileContactsArePosted) {
  ASSERT_TRUE(LocalServerRegistered()) << "run by tests/crossprocess/server_dies.sh";
  const std::string folder = NewTempFolder("xdies");
  const std::string exportPath = folder + "\\contacts.csv";
  const std::string exportBytes = faults::ContactsExport({"Ann", "Bob", "Cy"});
  WriteBytes(exportPath, exportBytes);
  {
    // The server ends itself in the middle of posting the second contact.
    faults::DrivenProgram program(folder, "entries.Add#2=exit");
    ASSERT_TRUE(program.Started());
    faults::RunEnd first = program.Convert(exportPath);
    ASSERT_FALSE(first.timedOut) << "the program hangs";
    ASSERT_FALSE(first.programEnded) << "the program ended";
    // RPC_S_CALL_FAILED, as the failing call answers.
    const Box died{usertext::kException, SystemText(HRESULT_FROM_WIN32(RPC_S_CALL_FAILED))};
    EXPECT_EQ(first.boxes, std::vector<Box>({died}));
    EXPECT_EQ(Entries(program), std::vector<std::string>({" Ann Example:17"}));
    EXPECT_EQ(ReadBytes(exportPath), exportBytes);

    // A second click opens a new session; Wine still has the dead server's
    // class registered, so none can be had, and the program says so and ends.
    faults::RunEnd second = program.Convert(exportPath);
    ASSERT_FALSE(second.timedOut) << "the program hangs";
    EXPECT_EQ(second.boxes,
              std::vector<Box>({{usertext::kError, usertext::kNoSession}}));
    EXPECT_TRUE(second.programEnded);
    EXPECT_EQ(Entries(program), std::vector<std::string>({" Ann Example:17"}));
    EXPECT_EQ(ReadBytes(exportPath), exportBytes);
  }
  faults::RemoveTree(folder);
}

}  // namespace
}  // namespace crossprocess
