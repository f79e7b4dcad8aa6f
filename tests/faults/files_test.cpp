// Faults of the file system around a conversion, with the real program as a
// process of its own: a scratch folder that cannot be written, a disk that
// fills up during the copy pass, an export that goes away or is locked
// between runs, and exports far larger than any real one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/outlook.h"

namespace faults {
namespace {

using namespace column;

const char kDone[] = "&Convert";

// Folders on the small file systems that small_disks.sh mounts.
std::string SmallDisk(const char* name) {
  return windowtest::WindowsPath(std::string(CARDFERRY_SMALL_DISKS) + "/" + name);
}

// True when `folder` lies on a file system of at most 1 MiB.
bool OnSmallDisk(const std::string& folder) {
  ULARGE_INTEGER available, total, free;
  return GetDiskFreeSpaceExA(folder.c_str(), &available, &total, &free) &&
         total.QuadPart <= 1024 * 1024;
}

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("C" + std::to_string(10000 + i));
  return names;
}

// A digest of a file's bytes, read in blocks, for exports too large to hold.
std::uint64_t Digest(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  std::uint64_t hash = 1469598103934665603ull;
  std::vector<unsigned char> block(1 << 20);
  DWORD got = 0;
  while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
    for (DWORD i = 0; i < got; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
  CloseHandle(file);
  return hash;
}

// Writes a large file piece by piece.
class BlockWriter {
 public:
  explicit BlockWriter(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)) {}
  ~BlockWriter() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool Write(const std::string& bytes) {
    DWORD put = 0;
    return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
           put == bytes.size();
  }

 private:
  HANDLE file_;
};

int MegabytesFrom(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : fallback;
}

class FileFault : public testing::Test {
 protected:
  void SetUp() override { folder_ = NewTempFolder("files"); }
  void TearDown() override { RemoveTree(folder_); }

  // Closes the program and checks that it ended well and held nothing.
  void CloseAndCheck(DrivenProgram& program) {
    DWORD exitCode = 1;
    ASSERT_TRUE(program.Close(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(program.LiveAtDetach(), 0);
  }

  std::string folder_;
};

TEST_F(FileFault, ScratchFolderThatCannotBeWrittenEndsTheProgram) {
  const std::string folder = SmallDisk("readonly");
  if (!OnSmallDisk(folder)) GTEST_SKIP() << "no read-only file system mounted (small_disks.sh needs root)";
  const std::string exportPath = folder + "\\contacts.csv";
  const std::string before = ReadBytes(exportPath);

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  RunEnd run = program.Convert(exportPath);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"Error", "Unable to create output file!"}}));
  EXPECT_TRUE(run.programEnded);
  CloseAndCheck(program);
  EXPECT_EQ(ReadBytes(exportPath), before);
  EXPECT_FALSE(FileExists(folder + "\\pvcnvt.cvt"));
  EXPECT_TRUE(program.StoreNow().entries.empty());
}

TEST_F(FileFault, DiskFullDuringTheCopyPassIsReportedAndNothingIsPosted) {
  const std::string folder = SmallDisk("full");
  if (!OnSmallDisk(folder)) GTEST_SKIP() << "no small file system mounted (small_disks.sh needs root)";
  // About 150 KiB on a 256 KiB disk: the scratch copy runs out of room.
  const std::string exportPath = folder + "\\contacts.csv";
  std::string bytes = ContactsExport(Names(560));
  ASSERT_GT(bytes.size(), 140u * 1024);
  WriteBytes(exportPath, bytes);
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      DeleteFileA((folder + "\\contacts.csv").c_str());
      DeleteFileA((folder + "\\pvcnvt.cvt").c_str());
    }
  } cleanup{folder};

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  RunEnd run = program.Convert(exportPath);
  ASSERT_FALSE(run.timedOut);
  // The failed write is found by the test after the scratch file is opened.
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"Error", "Unable to open file pvcnvt.cvt."}}));
  EXPECT_FALSE(run.programEnded);
  EXPECT_EQ(run.caption, "Opening temp file.");
  CloseAndCheck(program);
  EXPECT_EQ(ReadBytes(exportPath), bytes);
  EXPECT_LT(ReadBytes(folder + "\\pvcnvt.cvt").size(), bytes.size()) << "the disk did not fill up";
  EXPECT_TRUE(program.StoreNow().entries.empty()) << "posted from a partial scratch file";
}

// What happens to the export between two runs of one program.
struct BetweenRuns {
  const char* name;
  bool remove;  // deleted; otherwise held open by another process with no sharing
};

void PrintTo(const BetweenRuns& c, std::ostream* os) { *os << c.name; }

class ExportGoneBetweenRuns : public FileFault, public testing::WithParamInterface<BetweenRuns> {};

TEST_P(ExportGoneBetweenRuns, RunIsRefusedAndTheWindowStaysUsable) {
  const std::string exportPath = folder_ + "\\contacts.csv";
  const std::string bytes = ContactsExport({"Ann", "Bob"});
  WriteBytes(exportPath, bytes);
  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  RunEnd first = program.Convert(exportPath);
  ASSERT_TRUE(first.boxes.empty());

  HANDLE lock = INVALID_HANDLE_VALUE;
  if (GetParam().remove) {
    ASSERT_TRUE(DeleteFileA(exportPath.c_str()));
  } else {
    lock = CreateFileA(exportPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  }
  RunEnd refused = program.Convert(exportPath);
  ASSERT_FALSE(refused.timedOut);
  EXPECT_EQ(refused.boxes, (std::vector<Box>{{"Error", "Unable to open import file."}}));
  EXPECT_FALSE(refused.programEnded);
  EXPECT_EQ(refused.caption, kDone);

  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
  WriteBytes(exportPath, bytes);
  RunEnd again = program.Convert(exportPath);
  EXPECT_TRUE(again.boxes.empty());
  EXPECT_EQ(again.caption, kDone);
  CloseAndCheck(program);
  EXPECT_EQ(ReadBytes(exportPath), bytes);
  EXPECT_EQ(program.StoreNow().EntriesOf("from Outlook").size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ExportGoneBetweenRuns,
                         testing::Values(BetweenRuns{"removed", true}, BetweenRuns{"locked", false}),
                         [](const testing::TestParamInfo<BetweenRuns>& info) { return std::string(info.param.name); });

// Memory the program may use beyond its own start-up for a longest line of
// `lineBytes`: the line, its growth while read, and the scratch buffers.
std::size_t MemoryBound(std::size_t lineBytes) { return 96u * 1024 * 1024 + 4 * lineBytes; }

void Report(const char* what, std::size_t exportBytes, DWORD ms, std::size_t peak) {
  std::printf("%s: export %zu MiB, run %lu ms, peak memory %zu MiB\n", what, exportBytes >> 20,
              static_cast<unsigned long>(ms), peak >> 20);
  testing::Test::RecordProperty("run_ms", static_cast<int>(ms));
  testing::Test::RecordProperty("peak_mib", static_cast<int>(peak >> 20));
}

// One unmatched quote early on: every later line break counts as inside a
// value, so the rest of the export becomes one contact line. Its first
// values are read; the value with no closing quote and all after it stay empty.
TEST_F(FileFault, SingleHugeLineFromAnUnmatchedQuoteIsPostedAsOneContact) {
  const std::size_t megabytes = static_cast<std::size_t>(MegabytesFrom("CARDFERRY_LONG_LINE_MB", 20));
  const std::string exportPath = folder_ + "\\oneline.csv";
  std::size_t size = 0;
  {
    BlockWriter out(exportPath);
    std::string head = OutlookHeader() + "\r\n\"Ann\",\"Lee\",\"never closed, ";
    ASSERT_TRUE(out.Write(head));
    size += head.size();
    std::string block;
    while (block.size() < (1u << 20)) block += "a line of the export without any quote in it, 64 bytes long..\r\n";
    for (std::size_t i = 0; i < megabytes; ++i, size += block.size()) ASSERT_TRUE(out.Write(block));
  }
  const std::uint64_t digest = Digest(exportPath);

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  DWORD start = GetTickCount();
  RunEnd run = program.Convert(exportPath, 1800000);
  DWORD ms = GetTickCount() - start;
  ASSERT_FALSE(run.timedOut);
  // The run says from where the export's lines were merged.
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"Error",
                                          "The export has an unmatched double quote: from line 2 on, "
                                          "its contacts were merged into one line and were not posted "
                                          "as entries of their own."}}));
  EXPECT_EQ(run.caption, kDone);
  std::size_t peak = program.PeakMemory();
  Report("single line", size, ms, peak);
  if (peak) {
    EXPECT_LT(peak, MemoryBound(size));
  }
  CloseAndCheck(program);
  EXPECT_EQ(Digest(exportPath), digest);

  std::vector<StoredEntry> entries = program.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].display, "Ann Lee ");
  EXPECT_EQ(entries[0].email, "");
  EXPECT_EQ(entries[0].Field("First Name"), "Lee");
  EXPECT_EQ(entries[0].Field("Last Name"), "");
  EXPECT_EQ(entries[0].fields.size(), 17u);
}

// Contacts of about 1 MiB each, most of it a value with line breaks in a
// column beyond those read.
TEST_F(FileFault, LargeExportIsConvertedInBoundedMemory) {
  const int contacts = MegabytesFrom("CARDFERRY_BIG_EXPORT_MB", 16);
  const std::string exportPath = folder_ + "\\large.csv";
  std::string notes;
  while (notes.size() < (1u << 20)) notes += "a note of several lines, each of them 48 bytes\r\n";
  std::size_t size = 0, longest = 0;
  {
    BlockWriter out(exportPath);
    std::string header = OutlookHeader() + ",\"Notes\"\r\n";
    ASSERT_TRUE(out.Write(header));
    size += header.size();
    for (const std::string& name : Names(contacts)) {
      std::string line = OutlookLine({{kFirst, name}, {kLast, "Example"}, {kEmail, name + "@example.com"}}) +
                         ",\"" + notes + "\"\r\n";
      ASSERT_TRUE(out.Write(line));
      size += line.size();
      longest = line.size() > longest ? line.size() : longest;
    }
  }
  const std::uint64_t digest = Digest(exportPath);

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  DWORD start = GetTickCount();
  RunEnd run = program.Convert(exportPath, 3600000);
  DWORD ms = GetTickCount() - start;
  ASSERT_FALSE(run.timedOut);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.caption, kDone);
  std::size_t peak = program.PeakMemory();
  Report("large export", size, ms, peak);
  if (peak) {
    EXPECT_LT(peak, MemoryBound(longest));
  }
  CloseAndCheck(program);
  EXPECT_EQ(Digest(exportPath), digest);

  std::vector<StoredEntry> entries = program.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(contacts));
  EXPECT_EQ(entries.front().display, " C10001 Example");
  EXPECT_EQ(entries.back().email, Names(contacts).back() + "@example.com");
  for (const StoredEntry& e : entries) ASSERT_EQ(e.fields.size(), 17u) << e.display;
}

}  // namespace
}  // namespace faults
