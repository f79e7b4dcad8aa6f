// The folder text of a path, used for the scratch file beside the export and
// for the program's own folder.
#include <gtest/gtest.h>

#include <string>

#include "conversion/foldertext.h"

namespace {

// Lead bytes of a Japanese double-byte code page, whose second bytes include
// 0x5C, the backslash.
bool JapaneseLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct PathCase {
  const char* path;
  LeadByteTest leadByte;
  const char* folder;
  const char* scratch;
};

TEST(FolderText, OfExportAndProgramPaths) {
  // "\x95\x5c" is one double-byte character whose second byte is a backslash.
  const PathCase cases[] = {
      {"C:\\dir\\x.csv", nullptr, "C:\\dir", "C:\\dir\\pvcnvt.cvt"},
      {"C:\\x.csv", nullptr, "C:\\", "C:\\\\pvcnvt.cvt"},
      {"x.csv", nullptr, "", "\\pvcnvt.cvt"},
      {"C:x.csv", nullptr, "C:", "C:\\pvcnvt.cvt"},
      {"dir\\x.csv", nullptr, "dir", "dir\\pvcnvt.cvt"},
      {"C:\\Tools\\app.exe", nullptr, "C:\\Tools", "C:\\Tools\\pvcnvt.cvt"},
      {"C:\\app.exe", nullptr, "C:\\", "C:\\\\pvcnvt.cvt"},
      {"\\\\server\\share\\x.csv", nullptr, "\\\\server\\share", "\\\\server\\share\\pvcnvt.cvt"},
      {"\\x.csv", nullptr, "\\", "\\\\pvcnvt.cvt"},
      {"C:\\dir\\", nullptr, "C:\\dir", "C:\\dir\\pvcnvt.cvt"},
      {"C:\\dir\\\\x.csv", nullptr, "C:\\dir\\\\", "C:\\dir\\\\\\pvcnvt.cvt"},
      {"C:\\dir\\x:notes", nullptr, "C:\\dir\\x:", "C:\\dir\\x:\\pvcnvt.cvt"},
      {"C:\\dir/x.csv", nullptr, "C:\\", "C:\\\\pvcnvt.cvt"},
      {"", nullptr, "", "\\pvcnvt.cvt"},
      {"C:\\dir\\\x95\x5c\\x.csv", JapaneseLeadByte, "C:\\dir\\\x95\x5c", "C:\\dir\\\x95\x5c\\pvcnvt.cvt"},
      {"C:\\dir\\\x95\x5c\\x.csv", nullptr, "C:\\dir\\\x95\x5c\\", "C:\\dir\\\x95\x5c\\\\pvcnvt.cvt"},
      {"C:\\dir\\\x95\x5c", JapaneseLeadByte, "C:\\dir", "C:\\dir\\pvcnvt.cvt"},
      {"C:\\dir\\\x95\x5c", nullptr, "C:\\dir\\\x95", "C:\\dir\\\x95\\pvcnvt.cvt"},
      {"C:\\\x95", JapaneseLeadByte, "C:\\", "C:\\\\pvcnvt.cvt"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.leadByte ? " (double-byte)" : ""));
    EXPECT_EQ(FolderText(c.path, c.leadByte), c.folder);
    EXPECT_EQ(ScratchPath(c.path, c.leadByte), c.scratch);
  }
}

}  // namespace
