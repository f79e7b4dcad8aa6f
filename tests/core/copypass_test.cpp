// The copy pass followed by reading the scratch file line by line, as the
// import loop does: each contact of the export must come out as one line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/copypass.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"

namespace {

using S = std::string;
using Lines = std::vector<std::string>;

// A file of the running test's own, as ctest runs the tests side by side.
std::string TempPath(const std::string& name) {
  return testing::TempDir() + "cardferry_" +
         testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the export, runs the copy pass into the scratch file and returns the
// scratch file's path; `result` takes what the pass tells of the export.
std::string CopyPass(const std::string& exportBytes, CopyPassResult* result = nullptr) {
  std::string exportPath = TempPath("export.csv"), scratchPath = TempPath("pvcnvt.cvt");
  WriteFile(exportPath, exportBytes);
  platform::IOResult();
  platform::ByteFile from, to;
  from.Reset(exportPath);
  to.Rewrite(scratchPath);
  EXPECT_EQ(platform::IOResult(), 0);
  CopyPassResult told = CopyDroppingQuotedLineBreaks(from, to);
  if (result) *result = told;
  to.Close();
  from.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  return scratchPath;
}

Lines ReadLines(const std::string& path) {
  platform::TextFile text;
  text.Reset(path);
  Lines lines;
  while (!text.Eof()) {
    std::string line;
    text.ReadLine(line);
    lines.push_back(line);
  }
  text.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  return lines;
}

struct CopyCase {
  const char* name;
  std::string exportBytes;
  std::string scratchBytes;
  Lines lines;
};

TEST(CopyPass, EachContactBecomesOneLine) {
  const CopyCase cases[] = {
      {"a quoted CR LF joins the two parts directly",
       S("\"Name\",\"Notes\"\r\n\"Ann\",\"line one\r\nline two\"\r\n"),
       S("\"Name\",\"Notes\"\r\n\"Ann\",\"line oneline two\"\r\n"),
       {"\"Name\",\"Notes\"", "\"Ann\",\"line oneline two\""}},
      {"a lone CR and a lone LF inside quotes are dropped",
       S("\"a\rb\",\"c\nd\"\r\n"), S("\"ab\",\"cd\"\r\n"), {"\"ab\",\"cd\""}},
      {"CR and LF outside quotes are copied",
       S("\"a\"\n\"b\"\r\"c\"\r\n"), S("\"a\"\n\"b\"\r\"c\"\r\n"), {"\"a\"", "\"b\"", "\"c\""}},
      {"doubled quotes keep the rest of the value inside",
       S("\"say \"\"hi\"\"\r\nthere\",\"x\"\r\n\"y\"\r\n"),
       S("\"say \"\"hi\"\"there\",\"x\"\r\n\"y\"\r\n"),
       {"\"say \"\"hi\"\"there\",\"x\"", "\"y\""}},
      {"an unmatched quote makes the rest one line",
       S("\"Ann\",\"5\" screen\"\r\n\"Bob\",\"x\"\r\n\"Cy\",\"y\"\r\n"),
       S("\"Ann\",\"5\" screen\"\"Bob\",\"x\"\"Cy\",\"y\""),
       {"\"Ann\",\"5\" screen\"\"Bob\",\"x\"\"Cy\",\"y\""}},
      {"byte 26 is copied and ends the text",
       S("\"a\"\r\n\"b\"\x1a\"c\"\r\n"), S("\"a\"\r\n\"b\"\x1a\"c\"\r\n"), {"\"a\"", "\"b\""}},
      {"byte 26 inside quotes ends the text too",
       S("\"a\x1a\r\nb\"\r\n\"c\"\r\n"), S("\"a\x1a" "b\"\r\n\"c\"\r\n"), {"\"a"}},
      {"an empty export", S(""), S(""), {}},
      {"LF line ends read like CR LF",
       S("\"First\",\"Last\"\n\"Ann\",\"Lee\"\n"), S("\"First\",\"Last\"\n\"Ann\",\"Lee\"\n"),
       {"\"First\",\"Last\"", "\"Ann\",\"Lee\""}},
      {"an LF inside quotes is dropped in an LF export",
       S("\"First\",\"Street\"\n\"Ann\",\"1 Main\nSuite 4\"\n"),
       S("\"First\",\"Street\"\n\"Ann\",\"1 MainSuite 4\"\n"),
       {"\"First\",\"Street\"", "\"Ann\",\"1 MainSuite 4\""}},
      {"CR line ends read like CR LF",
       S("\"First\",\"Last\"\r\"Ann\",\"Lee\"\r"), S("\"First\",\"Last\"\r\"Ann\",\"Lee\"\r"),
       {"\"First\",\"Last\"", "\"Ann\",\"Lee\""}},
      {"a last line without a line end",
       S("\"First\"\r\n\"Ann\""), S("\"First\"\r\n\"Ann\""), {"\"First\"", "\"Ann\""}},
      {"other bytes pass unchanged",
       S("\"\xe9t\xe9\",\"\0\xff\"\r\n", 12), S("\"\xe9t\xe9\",\"\0\xff\"\r\n", 12),
       {S("\"\xe9t\xe9\",\"\0\xff\"", 10)}},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string scratch = CopyPass(c.exportBytes);
    EXPECT_EQ(ReadFile(scratch), c.scratchBytes);
    EXPECT_EQ(ReadLines(scratch), c.lines);
  }
}

// An unmatched quote merges the lines after it when text follows a line
// break it swallowed: the pass tells from which of the export's lines on
// (CR LF, CR and LF each end one), so that the run can say so. A stray
// quote with nothing but line breaks and blanks after it merges nothing,
// and neither does anything after a Ctrl-Z, where the import loop stops
// reading.
TEST(CopyPass, TellsFromWhichLineAnUnmatchedQuoteMergedTheRest) {
  const struct {
    const char* name;
    std::string exportBytes;
    bool linesMerged;
    std::uint64_t mergedFromLine;
  } cases[] = {
      {"every value closed", S("\"a\"\r\n\"b\r\nc\"\r\n\"d\"\r\n"), false, 0},
      {"a stray quote on line 3", S("\"h\"\r\n\"a\"\r\n\"b\"\"\r\n\"c\"\r\n\"d\"\r\n"), true, 3},
      {"after a value that spans lines", S("\"h\"\r\n\"a\r\nb\"\r\n\"c\r\n\"d\"\r\n"), true, 4},
      {"lone CR and LF line ends count", S("\"h\"\r\"a\"\n\"b\r\n\"c\"\n"), true, 3},
      {"on the first line", S("\"\"\"h\r\n\"a\"\r\n"), true, 1},
      {"in the last line, its line end swallowed", S("\"h\"\r\n\"a\"\r\n\"b\"\"\r\n"), false, 0},
      {"in the last line, then empty lines", S("\"h\"\r\n\"a\"\"\r\n\r\n\n"), false, 0},
      {"in the last line, then blank lines", S("\"h\"\r\n\"a\"\"\r\n \r\n\t \r\n"), false, 0},
      {"then a blank line and a contact", S("\"h\"\r\n\"a\"\"\r\n \r\n\"b\"\r\n"), true, 2},
      {"without a line end after it", S("\"h\"\r\n\"a"), false, 0},
      {"after a Ctrl-Z", S("\"h\"\r\n\"a\"\r\n\x1A\"\r\n\"b\"\r\n"), false, 0},
      {"before a Ctrl-Z that follows a swallowed line end",
       S("\"h\"\r\n\"a\"\"\r\n\x1A\"b\"\r\n\"c\"\r\n"), false, 0},
      {"merging up to a Ctrl-Z", S("\"h\"\r\n\"a\"\"\r\n\"b\"\x1A\"\r\n"), true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPassResult result;
    std::string scratch = CopyPass(c.exportBytes, &result);
    EXPECT_EQ(result.linesMerged, c.linesMerged);
    EXPECT_EQ(result.mergedFromLine, c.mergedFromLine);
  }
}

// An export saved as UTF-16 (either byte order) is written out as UTF-8
// behind a UTF-8 mark, under the same quote rule; one saved as UTF-8 is
// copied as it is, its mark included.
TEST(CopyPass, WritesUtf16ExportsAsUtf8) {
  auto utf16 = [](const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? S("\xFE\xFF") : S("\xFF\xFE");
    for (char16_t c : text) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      bytes += bigEndian ? S{hi, lo} : S{lo, hi};
    }
    return bytes;
  };
  const std::u16string text = u"\"M\u00FCller\",\"\u65E5\r\n\u672C \U0001F4C7\"\r\n\"x\"\r\n";
  const S utf8 = "\xEF\xBB\xBF\"M\xC3\xBCller\",\"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x87\"\r\n\"x\"\r\n";
  const struct {
    const char* name;
    std::string exportBytes;
    std::string scratchBytes;
  } cases[] = {
      {"little-endian", utf16(text, false), utf8},
      {"big-endian", utf16(text, true), utf8},
      {"a lone surrogate and an odd last byte", utf16(u"\"a\xD800\"", false) + "z",
       "\xEF\xBB\xBF\"a\xEF\xBF\xBD\"\xEF\xBF\xBD"},
      {"UTF-8 with its mark, as it is",
       S("\xEF\xBB\xBF\"M\xC3\xBCller\r\n\"\r\n"), S("\xEF\xBB\xBF\"M\xC3\xBCller\"\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPassResult result;
    EXPECT_EQ(ReadFile(CopyPass(c.exportBytes, &result)), c.scratchBytes);
    EXPECT_FALSE(result.linesMerged);
  }
}

TEST(CopyPass, QuotedLineBreakAcrossTheBufferBoundary) {
  // The value's CR LF sits right where the export's first buffer ends.
  std::string head = "\"" + std::string(platform::ByteFile::kBufferSize - 2, 'n');
  std::string exportBytes = head + "\r\n" + "tail\"\r\n\"next\"\r\n";
  Lines lines = ReadLines(CopyPass(exportBytes));
  EXPECT_EQ(lines, (Lines{head + "tail\"", "\"next\""}));
}

#ifndef _WIN32
TEST(CopyPass, StopsAtAFailedWriteAndLeavesItPending) {
  std::string exportPath = TempPath("big.csv");
  WriteFile(exportPath, std::string(4 * platform::ByteFile::kBufferSize, 'x'));
  platform::IOResult();
  platform::ByteFile from, to;
  from.Reset(exportPath);
  to.Rewrite("/dev/full");
  ASSERT_EQ(platform::IOResult(), 0);
  CopyDroppingQuotedLineBreaks(from, to);
  EXPECT_TRUE(to.Failed());
  EXPECT_FALSE(from.Eof()) << "the pass went on after the failed write";
  EXPECT_NE(platform::IOResult(), 0);
}

TEST(CopyPass, EndsAtAFailedReadAndLeavesItPending) {
  platform::IOResult();
  platform::ByteFile from, to;
  from.Reset(testing::TempDir());  // a folder opens, but reading it fails
  to.Rewrite(TempPath("pvcnvt.cvt"));
  ASSERT_EQ(platform::IOResult(), 0);
  CopyDroppingQuotedLineBreaks(from, to);
  EXPECT_TRUE(from.Failed());
  EXPECT_NE(platform::IOResult(), 0);
  to.Close();
  EXPECT_EQ(ReadFile(TempPath("pvcnvt.cvt")), "");
}
#endif

// Whether the export is UTF-8 without a mark is told from every byte before
// the first Ctrl-Z: valid UTF-8 with some byte above 127.
TEST(CopyPass, TellsAUtf8ExportWithoutAMark) {
  const struct {
    const char* name;
    S bytes;
    bool utf8;
  } cases[] = {
      {"Chinese in UTF-8", "\"\xE5\xA7\x93\"\r\n\"\xE6\x9D\x8E\xE6\x98\x8E\"\r\n", true},
      {"German in UTF-8, a letter on the last line", "\"Name\"\n\"Wei\xC3\x9F\"", true},
      {"a four-byte letter", "a,\xF0\x9F\x98\x80\r\n", true},
      {"code page 1252", "\"Name\"\r\n\"Wei\xDF\"\r\n", false},
      {"code page 1251", "\"\xC8\xEC\xFF\"\n", false},
      {"UTF-8 but for one byte in the last line",
       "\"\xE5\xA7\x93\"\r\n\"\xE6\x9D\x8E\"\r\n\"B\xFCro\"\r\n", false},
      {"a sequence cut by a line break", "\"\xE5\xA7\r\n\x93\"\r\n", false},
      {"a sequence cut by the end of the file", "a\r\n\xE5\xA7", false},
      {"an overlong form", "\xC0\xAF\r\n", false},
      {"a surrogate", "\xED\xA0\x80\r\n", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80\r\n", false},
      {"plain ASCII", "\"Name\"\r\n\"Ann\"\r\n", false},
      {"UTF-8 before a Ctrl-Z, anything after it", "\"\xC3\xA4\"\r\n\x1A\xFF\xFE", true},
      {"nothing above 127 before a Ctrl-Z", "\"a\"\r\n\x1A\xC3\xA4", false},
      {"a UTF-8 letter inside a quoted line break", "\"a\r\n\xC3\xA4\"\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPassResult told;
    CopyPass(c.bytes, &told);
    EXPECT_EQ(told.utf8, c.utf8);
  }
  // Long runs of ASCII around the letters, as a real export has them.
  CopyPassResult told;
  CopyPass(S(70000, 'a') + "\xC3\xA4" + S(70000, 'b') + "\r\n", &told);
  EXPECT_TRUE(told.utf8);
  CopyPass(S(70000, 'a') + "\xC3\xA4" + S(70000, 'b') + "\xC3", &told);
  EXPECT_FALSE(told.utf8);
}

}  // namespace
