// Faults of the file system around a conversion, with the real program as a
// process of its own: a scratch folder that cannot be written, a disk that
// fills up during the copy pass, an export that goes away or is locked
// between runs, and exports far larger than any real one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/fieldmap.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/outlook.h"
#include "tests/support/usertexts.h"

namespace faults {
namespace {

using namespace column;

using usertext::kDone;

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

// A scratch file that cannot be written, on a small file system of its own.
struct SmallDiskCase {
  const char* name;
  const char* disk;          // the folder on the small file systems
  std::size_t contacts;      // of an export written there; 0: the export is there already
  std::size_t exportAtLeast; // bytes of that export
  Box box;
  bool programEnded;         // the run ends the program
  const char* caption;       // Convert's caption after the run, when the program goes on
  bool partialScratch;       // a scratch file is left, shorter than the export; else none
};

void PrintTo(const SmallDiskCase& c, std::ostream* os) { *os << c.name; }

class ScratchOnASmallDisk : public FileFault, public testing::WithParamInterface<SmallDiskCase> {};

TEST_P(ScratchOnASmallDisk, FailureIsReportedAndNothingIsPosted) {
  const SmallDiskCase& c = GetParam();
  const std::string folder = SmallDisk(c.disk);
  if (!OnSmallDisk(folder)) GTEST_SKIP() << "no small file system mounted (small_disks.sh needs root)";
  const std::string exportPath = folder + "\\contacts.csv";
  const std::string scratchPath = folder + "\\pvcnvt.cvt";
  struct Cleanup {
    std::vector<std::string> files;
    ~Cleanup() {
      for (const std::string& file : files) DeleteFileA(file.c_str());
    }
  } cleanup;
  if (c.contacts > 0) {
    const std::string bytes = ContactsExport(Names(static_cast<int>(c.contacts)));
    ASSERT_GT(bytes.size(), c.exportAtLeast);
    WriteBytes(exportPath, bytes);
    cleanup.files = {exportPath, scratchPath};
  }
  const std::string before = ReadBytes(exportPath);

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  RunEnd run = program.Convert(exportPath);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.boxes, (std::vector<Box>{c.box}));
  EXPECT_EQ(run.programEnded, c.programEnded);
  if (!c.programEnded) {
    EXPECT_EQ(run.caption, c.caption);
  }
  CloseAndCheck(program);
  EXPECT_EQ(ReadBytes(exportPath), before);
  if (c.partialScratch) {
    EXPECT_LT(ReadBytes(scratchPath).size(), before.size()) << "the disk did not fill up";
  } else {
    EXPECT_FALSE(FileExists(scratchPath));
  }
  EXPECT_TRUE(program.StoreNow().entries.empty()) << "posted from a partial scratch file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScratchOnASmallDisk,
    testing::Values(
        // The scratch file cannot be created beside an export on a read-only
        // file system: the program ends.
        SmallDiskCase{"readonly", "readonly", 0, 0, {usertext::kError, usertext::kCannotCreateScratch}, true,
                      "", false},
        // About 150 KiB on a 256 KiB disk: the scratch copy runs out of room.
        // The failed write is found by the test after the scratch file is opened.
        SmallDiskCase{"full", "full", 560, 140 * 1024, {usertext::kError, usertext::kCannotOpenScratch},
                      false, usertext::kOpeningTemp, true}),
    [](const testing::TestParamInfo<SmallDiskCase>& info) { return std::string(info.param.name); });

// A device, a pipe or a folder typed into the file name box: the run is
// refused at once, as for an export that cannot be opened, and the window
// stays usable. A device opened as a file would hang the program for good.
TEST_F(FileFault, DeviceOrFolderAsTheExportIsRefusedAtOnce) {
  const std::string cases[] = {
      "COM1", "aux.csv", "C:\\dir\\nul.txt", folder_ + "\\nul.csv", "\\\\.\\COM1",
      "\\\\.\\pipe\\x", folder_, "CON", "conin$",
  };
  const std::string exportPath = folder_ + "\\contacts.csv";
  WriteBytes(exportPath, ContactsExport({"Ann", "Bob"}));
  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.Convert(exportPath).boxes.empty());
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    RunEnd refused = program.Convert(path, 20000);
    ASSERT_FALSE(refused.timedOut) << "the program hangs";
    EXPECT_EQ(refused.boxes, (std::vector<Box>{{usertext::kError, usertext::kCannotOpenExport}}));
    EXPECT_FALSE(refused.programEnded);
    EXPECT_EQ(refused.caption, kDone);
  }
  RunEnd again = program.Convert(exportPath);
  EXPECT_TRUE(again.boxes.empty());
  EXPECT_EQ(again.caption, kDone);
  CloseAndCheck(program);
  EXPECT_EQ(program.StoreNow().EntriesOf("from Outlook").size(), 4u);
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
  EXPECT_EQ(refused.boxes, (std::vector<Box>{{usertext::kError, usertext::kCannotOpenExport}}));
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
// `lineBytes`: the line, its growth while read, and the scratch buffers; and
// where one value fills the line, that value in the record, in the display
// name and its BSTR, and in the in-process stand-in's store line.
std::size_t MemoryBound(std::size_t lineBytes) { return 96u * 1024 * 1024 + 6 * lineBytes; }

void Report(const char* what, std::size_t exportBytes, DWORD ms, std::size_t peak) {
  std::printf("%s: export %zu MiB, run %lu ms, peak memory %zu MiB\n", what, exportBytes >> 20,
              static_cast<unsigned long>(ms), peak >> 20);
  testing::Test::RecordProperty("run_ms", static_cast<int>(ms));
  testing::Test::RecordProperty("peak_mib", static_cast<int>(peak >> 20));
}

// An export far larger than any real one, written piece by piece.
struct LargeExportCase {
  const char* name;
  const char* file;
  const char* sizeVariable;  // megabytes (or contacts of about 1 MiB) from the environment
  int defaultSize;
  DWORD timeoutMs;
  // Writes the export; adds its size and its longest line's length.
  std::function<void(BlockWriter& out, int size, std::size_t& bytes, std::size_t& longest)> write;
  // What the address book holds after the run.
  std::function<void(const std::vector<StoredEntry>& entries, int size)> check;
  // The boxes the run ends with.
  std::vector<Box> boxes;
};

void PrintTo(const LargeExportCase& c, std::ostream* os) { *os << c.name; }

class LargeExport : public FileFault, public testing::WithParamInterface<LargeExportCase> {};

TEST_P(LargeExport, IsConvertedInBoundedMemoryWithoutTouchingTheExport) {
  const LargeExportCase& c = GetParam();
  const int size = MegabytesFrom(c.sizeVariable, c.defaultSize);
  const std::string exportPath = folder_ + "\\" + c.file;
  std::size_t bytes = 0, longest = 0;
  {
    BlockWriter out(exportPath);
    c.write(out, size, bytes, longest);
  }
  if (HasFatalFailure()) return;
  const std::uint64_t digest = Digest(exportPath);

  DrivenProgram program(folder_, "");
  ASSERT_TRUE(program.Started());
  DWORD start = GetTickCount();
  RunEnd run = program.Convert(exportPath, c.timeoutMs);
  DWORD ms = GetTickCount() - start;
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.boxes, c.boxes);
  EXPECT_EQ(run.caption, kDone);
  std::size_t peak = program.PeakMemory();
  Report(c.name, bytes, ms, peak);
  if (peak) {
    EXPECT_LT(peak, MemoryBound(longest));
  }
  CloseAndCheck(program);
  EXPECT_EQ(Digest(exportPath), digest);
  c.check(program.StoreNow().EntriesOf("from Outlook"), size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LargeExport,
    testing::Values(
        // One unmatched quote early on, and no other quote after it: every
        // later line break is inside that value, so the rest of the export
        // becomes one contact line, read as a spreadsheet reads it: the
        // value runs to the export's end.
        LargeExportCase{
            "SingleHugeLineFromAnUnmatchedQuote", "oneline.csv", "CARDFERRY_LONG_LINE_MB", 20,
            1800000,
            [](BlockWriter& out, int megabytes, std::size_t& bytes, std::size_t& longest) {
              std::string head = OutlookHeader() + "\r\n\"Ann\",\"Lee\",\"never closed, ";
              ASSERT_TRUE(out.Write(head));
              bytes += head.size();
              std::string block;
              while (block.size() < (1u << 20))
                block += "a line of the export without any quote in it, 64 bytes long..\r\n";
              for (int i = 0; i < megabytes; ++i, bytes += block.size()) ASSERT_TRUE(out.Write(block));
              longest = bytes;
            },
            [](const std::vector<StoredEntry>& entries, int) {
              ASSERT_EQ(entries.size(), 1u);
              const std::string middle = "never closed, a line of the export without any quote";
              EXPECT_EQ(entries[0].display.compare(0, 8 + middle.size(), "Ann Lee " + middle), 0);
              EXPECT_GT(entries[0].display.size(), 1000000u);
              EXPECT_EQ(entries[0].email, "");
              EXPECT_EQ(entries[0].Field("First Name"), "Lee");
              EXPECT_EQ(entries[0].Field("Last Name"), "");
              EXPECT_EQ(entries[0].fields.size(), kFieldCount);
            },
            // The run says from where the export's lines were read as one.
            {{usertext::kWarning, usertext::ReadAsOneFromLine(2)}}},
        // Contacts of about 1 MiB each, most of it a value with line breaks
        // in a column beyond those read.
        LargeExportCase{
            "ContactsOfAMegabyteEach", "large.csv", "CARDFERRY_BIG_EXPORT_MB", 16, 3600000,
            [](BlockWriter& out, int contacts, std::size_t& bytes, std::size_t& longest) {
              std::string notes;
              while (notes.size() < (1u << 20)) notes += "a note of several lines, each of them 48 bytes\r\n";
              std::string header = OutlookHeader() + ",\"Notes\"\r\n";
              ASSERT_TRUE(out.Write(header));
              bytes += header.size();
              for (const std::string& name : Names(contacts)) {
                std::string line = OutlookLine({{kFirst, name}, {kLast, "Example"},
                                                {kEmail, name + "@example.com"}}) +
                                   ",\"" + notes + "\"\r\n";
                ASSERT_TRUE(out.Write(line));
                bytes += line.size();
                longest = line.size() > longest ? line.size() : longest;
              }
            },
            [](const std::vector<StoredEntry>& entries, int contacts) {
              ASSERT_EQ(entries.size(), static_cast<std::size_t>(contacts));
              EXPECT_EQ(entries.front().display, " C10001 Example");
              EXPECT_EQ(entries.back().email, Names(contacts).back() + "@example.com");
              for (const StoredEntry& e : entries) ASSERT_EQ(e.fields.size(), kFieldCount) << e.display;
            },
            {}}),
    [](const testing::TestParamInfo<LargeExportCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
