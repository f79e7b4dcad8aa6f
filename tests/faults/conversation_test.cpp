// Every call Cardferry makes to the mail client, failing on its first and on
// a later call in each way the stand-in can fail it, with the real program
// started as a process of its own: what the user is shown, whether the
// program ends itself, what the address book then holds, and that no object
// of the mail client is left held once the program has ended.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/conversation_cases.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"

namespace faults {
namespace {

class ConversationFault : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { folder_ = NewTempFolder("fault"); }
  void TearDown() override { RemoveTree(folder_); }
  std::string folder_;
};

TEST_P(ConversationFault, EndsAsDesignedAndLeavesNothingHeld) {
  const Case& c = GetParam();
  const std::string exportPath = folder_ + "\\contacts.csv";
  const std::string exportBytes = ContactsExport({"Ann", "Bob", "Cy"});
  WriteBytes(exportPath, exportBytes);

  DrivenProgram program(folder_, c.faults, c.duplicateBooks);
  ASSERT_TRUE(program.Started());
  ExpectRunsAsCase(program, c, exportPath, __FILE__, __LINE__);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program.LiveAtDetach(), 0) << "objects of the mail client still held at the end";
  EXPECT_EQ(ReadBytes(exportPath), exportBytes);
  ExpectStoreAsCase(program.StoreNow(), c, __FILE__, __LINE__);
}

INSTANTIATE_TEST_SUITE_P(EachCall, ConversationFault, testing::ValuesIn(ConversationCases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
