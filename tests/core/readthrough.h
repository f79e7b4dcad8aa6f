// The core tests' way of reading an export as a run reads it, less the
// window and the mail client, with the checks every such reading makes.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "conversion/lossreport.h"
#include "platform/ioresult.h"
#include "tests/support/exportkinds.h"
#include "tests/support/readexport.h"

// A file of the running test's own, as ctest runs the tests side by side.
inline std::string TestFile(const std::string& name) {
  std::string file;
  for (char c : std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))
    file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return testing::TempDir() + "cardferry_" + file + "_" + name;
}

// The export at `exportPath` through the copy pass into the test's scratch
// file and the import loop over it, take(record) called for each contact;
// answers the box's text. The test fails where the copy pass left a failure
// pending (tested before the import loop clears it), or where the import
// loop could not open or read the scratch file.
template <typename Take>
std::string ReadThrough(const std::string& exportPath, Take&& take) {
  const std::string scratchPath = TestFile("pvcnvt.cvt");
  platform::IOResult();
  const CopyPassResult copy = CopyExport(exportPath, scratchPath);
  EXPECT_EQ(platform::IOResult(), 0) << "the copy pass of " << exportPath;
  RunLosses losses(copy);
  fieldtyp record;
  long taken = 0;
  const long contacts = ReadContactLines(
      scratchPath, record,
      [&](const fieldtyp& r) {
        take(r);
        ++taken;
      },
      copy, &losses);
  EXPECT_EQ(contacts, taken) << "-1: the scratch file did not open, -2: a read failed";
  return losses.Report();
}

// The same for an export of these bytes, written to the test's own file.
template <typename Take>
std::string ReadThroughBytes(const std::string& bytes, Take&& take) {
  const std::string exportPath = TestFile("export.csv");
  std::ofstream(exportPath, std::ios::binary) << bytes;
  return ReadThrough(exportPath, take);
}

// The entry the writer makes of a scanned record.
inline ExpectedEntry Posted(const fieldtyp& record) {
  ExpectedEntry entry;
  entry.display = DisplayName(record);
  entry.email = record[kEmailSlot];
  for (const FieldMapRow& row : kFieldMap)  // the names are plain ASCII
    entry.fields.emplace_back(std::string(row.name, row.name + row.nameLength), record[row.slot]);
  return entry;
}
