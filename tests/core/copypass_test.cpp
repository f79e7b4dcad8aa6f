// The copy pass followed by reading the scratch file line by line, as the
// import loop does: each contact of the export must come out as one line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <algorithm>
#include <vector>

#include "conversion/copypass.h"
#include "conversion/quotemachine.h"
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

std::vector<JoinedLine> AllJoined(const JoinedLines& lines) {
  std::vector<JoinedLine> all;
  JoinedLines::Reader reader(lines);
  for (JoinedLine line; reader.Next(line);) all.push_back(line);
  return all;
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
       S("h\r\n\"a\rb\",\"c\nd\"\r\n"), S("h\r\n\"ab\",\"cd\"\r\n"), {"h", "\"ab\",\"cd\""}},
      {"CR and LF outside quotes are copied",
       S("\"a\"\n\"b\"\r\"c\"\r\n"), S("\"a\"\n\"b\"\r\"c\"\r\n"), {"\"a\"", "\"b\"", "\"c\""}},
      {"doubled quotes keep the rest of the value inside",
       S("h\r\n\"say \"\"hi\"\"\r\nthere\",\"x\"\r\n\"y\"\r\n"),
       S("h\r\n\"say \"\"hi\"\"there\",\"x\"\r\n\"y\"\r\n"),
       {"h", "\"say \"\"hi\"\"there\",\"x\"", "\"y\""}},
      {"a quote that closes a value early joins no lines",
       S("h\r\n\"Ann\",\"5\" screen\"\r\n\"Bob\",\"x\"\r\n\"Cy\",\"y\"\r\n"),
       S("h\r\n\"Ann\",\"5\" screen\"\r\n\"Bob\",\"x\"\r\n\"Cy\",\"y\"\r\n"),
       {"h", "\"Ann\",\"5\" screen\"", "\"Bob\",\"x\"", "\"Cy\",\"y\""}},
      {"quotes inside bare values are ordinary bytes",
       S("First,Company\r\nAnn,12\" Pipes\r\nBo,O\"Lee\"\r\n"),
       S("First,Company\r\nAnn,12\" Pipes\r\nBo,O\"Lee\"\r\n"),
       {"First,Company", "Ann,12\" Pipes", "Bo,O\"Lee\""}},
      {"a value still open at the line's end goes on, until a quote closes it",
       S("h\n\"a\",\"b\"\"\r\n\"c\",\"d\"\r\n"), S("h\n\"a\",\"b\"\"\"c\",\"d\"\r\n"),
       {"h", "\"a\",\"b\"\"\"c\",\"d\""}},
      {"the header is one line, whatever its quotes",
       S("First,Last\"Name\r\nAnn,\"Lee\r\nX\"\r\n"), S("First,Last\"Name\r\nAnn,\"LeeX\"\r\n"),
       {"First,Last\"Name", "Ann,\"LeeX\""}},
      {"the separator comes from the header: a semicolon ends a value there",
       S("\"a\";\"b\"\r\n\"x\";\"y\r\nz\"\r\n\"p\",\"q\r\n"),
       S("\"a\";\"b\"\r\n\"x\";\"yz\"\r\n\"p\",\"q\r\n"),
       {"\"a\";\"b\"", "\"x\";\"yz\"", "\"p\",\"q"}},
      {"byte 26 is copied and ends the text",
       S("\"a\"\r\n\"b\"\x1a\"c\"\r\n"), S("\"a\"\r\n\"b\"\x1a\"c\"\r\n"), {"\"a\"", "\"b\""}},
      {"byte 26 inside quotes ends the text too",
       S("h\r\n\"a\x1a\r\nb\"\r\n\"c\"\r\n"), S("h\r\n\"a\x1a" "b\"\r\n\"c\"\r\n"), {"h", "\"a"}},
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

// A line of the scratch file that joins lines of the export: which of the
// export's lines (CR LF, CR and LF each end one), and whether a quote out of
// place made it, so that the run can say so. A value still open at the end
// that swallowed only line breaks and blanks joins nothing, and nothing
// after a Ctrl-Z counts, where the import loop stops reading.
TEST(CopyPass, TellsWhichLinesItJoined) {
  const struct {
    const char* name;
    std::string exportBytes;
    std::vector<JoinedLine> joined;
  } cases[] = {
      {"every value closed", S("\"a\"\r\n\"b\r\nc\"\r\n\"d\"\r\n"), {{2, 2, 3, false}}},
      {"a value open at a line's end closed out of place on the next",
       S("\"h\"\r\n\"a\"\r\n\"b\"\"\r\n\"c\"\r\n\"d\"\r\n"), {{3, 3, 4, true}}},
      {"after a value that spans lines", S("\"h\"\r\n\"a\r\nb\"\r\n\"c\r\n\"d\"\r\n"),
       {{2, 2, 3, false}, {3, 4, 5, true}}},
      {"lone CR and LF line ends count", S("\"h\"\r\"a\"\n\"b\r\n\"c\"\n"), {{3, 3, 4, true}}},
      {"open to the end", S("\"h\"\r\n\"a\r\nb,c\r\nd"), {{2, 2, 0, true}}},
      {"not on the header line, which ends at its line break", S("\"\"\"h\r\n\"a\r\nb\"\r\n"),
       {{2, 2, 3, false}}},
      {"in the last line, its line end swallowed", S("\"h\"\r\n\"a\"\"\r\n"), {{2, 2, 3, false}}},
      {"in the last line, then blank lines", S("\"h\"\r\n\"a\"\"\r\n \r\n\t \r\n"),
       {{2, 2, 5, false}}},
      {"then a blank line and a contact", S("\"h\"\r\n\"a\"\"\r\n \r\n\"b\"\r\n"),
       {{2, 2, 4, true}}},
      {"without a line end after it", S("\"h\"\r\n\"a"), {}},
      {"after a Ctrl-Z", S("\"h\"\r\n\"a\"\r\n\x1A\"\r\n\"b\"\r\n"), {}},
      {"before a Ctrl-Z that follows a swallowed line end",
       S("\"h\"\r\n\"a\"\"\r\n\x1A\"b\"\r\n\"c\"\r\n"), {{2, 2, 3, false}}},
      {"up to a Ctrl-Z", S("\"h\"\r\n\"a\"\"\r\n\"b\"\x1A\"\r\n"), {{2, 2, 3, true}}},
      {"two stray quotes, each closed on the next line",
       S("\"h\"\r\n\"12\"\" Pipes\r\n\"c\"\r\n\"d\"\r\n\"3\"\" Rods\r\n\"e\"\r\n"),
       {{2, 2, 3, true}, {4, 5, 6, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPassResult result;
    CopyPass(c.exportBytes, &result);
    const std::vector<JoinedLine> joined = AllJoined(result.joinedLines);
    ASSERT_EQ(joined.size(), c.joined.size());
    EXPECT_EQ(result.joinedLines.Count(), c.joined.size());
    for (std::size_t i = 0; i < c.joined.size(); ++i) {
      EXPECT_EQ(joined[i].scratchLine, c.joined[i].scratchLine);
      EXPECT_EQ(joined[i].firstLine, c.joined[i].firstLine);
      EXPECT_EQ(joined[i].lastLine, c.joined[i].lastLine);
      EXPECT_EQ(joined[i].outOfPlace, c.joined[i].outOfPlace);
    }
  }
}

// The export's line where each line of the scratch file begins, looked up
// going forward as the import loop reads them, and again from the start.
TEST(CopyPass, MapsScratchLinesToTheExportsLines) {
  CopyPassResult result;
  CopyPass(S("\"h\"\r\n\"a\r\nb\"\r\n\"c\"\n\"d\r\r\n\ne\"\r\"f\"\r\n"), &result);
  JoinedLineFinder finder(result.joinedLines);
  const std::uint64_t exportLines[] = {1, 2, 4, 5, 9, 10};  // 2: lines 2 and 3; 4: 5 to 8
  for (std::uint64_t scratchLine = 1; scratchLine <= 6; ++scratchLine)
    EXPECT_EQ(finder.ExportLine(scratchLine), exportLines[scratchLine - 1]) << scratchLine;
  EXPECT_EQ(finder.Joined(5), nullptr);
  ASSERT_NE(finder.Joined(4), nullptr);  // back
  EXPECT_EQ(finder.Joined(4)->lastLine, 8u);
  EXPECT_EQ(finder.ExportLine(3), 4u);
  EXPECT_EQ(finder.Joined(1), nullptr);
}

// The joined lines read back as they were told, whatever the size of the
// numbers (what they take is stated by the memory benchmark).
TEST(CopyPass, ReadsBackEveryJoinedLineAsItWasTold) {
  CopyPassResult result;
  std::string lines = "\"h\"\r\n";
  for (int i = 0; i < 10000; ++i) lines += "\"a\nb\",\"\"\n";
  CopyPass(lines, &result);
  // Each contact i (from 0) is the scratch file's line i + 2 and joins the
  // export's lines 2i + 2 and 2i + 3, neither out of place.
  using Told = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, bool, bool>;
  std::vector<Told> want, got;
  for (std::uint64_t i = 0; i < 10000; ++i) want.emplace_back(i + 2, 2 * i + 2, 2 * i + 3, false, false);
  for (const JoinedLine& j : AllJoined(result.joinedLines))
    got.emplace_back(j.scratchLine, j.firstLine, j.lastLine, j.outOfPlace, j.mayHoldContacts);
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "joined line " << i << ": " << testing::PrintToString(got[i]) << ", not "
                    << testing::PrintToString(want[i]);
      break;
    }
  JoinedLineFinder finder(result.joinedLines);
  EXPECT_EQ(finder.ExportLine(10001), 2u * 10000);
  EXPECT_EQ(finder.Joined(10001)->lastLine, 2u * 10000 + 1);

  // Steps and spans of every size of their encoding.
  JoinedLines far;
  // Each begins where the one before ends, plus the scratch lines between.
  const std::uint64_t big = std::uint64_t{1} << 40;
  const std::vector<JoinedLine> told = {{2, 2, 3, false, false},
                                        {200, 201, 300, true, false},
                                        {70000, 70100, 5000000, false, true},
                                        {big, 5000000 + big - 70000, 2 * big, true, true},
                                        {big + 1, 2 * big + 1, 0, true, false}};
  for (const JoinedLine& line : told)
    far.Add(line.scratchLine, line.lastLine, line.outOfPlace, line.mayHoldContacts);
  const std::vector<JoinedLine> read = AllJoined(far);
  ASSERT_EQ(read.size(), told.size());
  for (std::size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].scratchLine, told[i].scratchLine);
    EXPECT_EQ(read[i].firstLine, told[i].firstLine);
    EXPECT_EQ(read[i].lastLine, told[i].lastLine);
    EXPECT_EQ(read[i].outOfPlace, told[i].outOfPlace);
    EXPECT_EQ(read[i].mayHoldContacts, told[i].mayHoldContacts);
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
  const std::u16string text = u"h\r\n\"M\u00FCller\",\"\u65E5\r\n\u672C \U0001F4C7\"\r\n\"x\"\r\n";
  const S utf8 = "\xEF\xBB\xBFh\r\n\"M\xC3\xBCller\",\"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x87\"\r\n\"x\"\r\n";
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
       S("\xEF\xBB\xBFh\r\n\"M\xC3\xBCller\r\n\"\r\n"), S("\xEF\xBB\xBFh\r\n\"M\xC3\xBCller\"\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPassResult result;
    EXPECT_EQ(ReadFile(CopyPass(c.exportBytes, &result)), c.scratchBytes);
    for (const JoinedLine& joined : AllJoined(result.joinedLines)) EXPECT_FALSE(joined.outOfPlace);
  }
}

TEST(CopyPass, QuotedLineBreakAcrossTheBufferBoundary) {
  // The value's CR LF sits right where the export's first buffer ends.
  std::string head = "\"" + std::string(platform::ByteFile::kBufferSize - 5, 'n');
  std::string exportBytes = "h\r\n" + head + "\r\n" + "tail\"\r\n\"next\"\r\n";
  Lines lines = ReadLines(CopyPass(exportBytes));
  EXPECT_EQ(lines, (Lines{"h", head + "tail\"", "\"next\""}));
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

// What the quote machine tells of a line: at its end whether a value is
// open over the line break and whether a quote just before it closes one,
// and how many values closed out of place on it.
struct LineTold {
  bool open = false, closesAtEnd = false;
  int outOfPlace = 0;
  bool operator==(const LineTold& o) const {
    return open == o.open && closesAtEnd == o.closesAtEnd && outOfPlace == o.outOfPlace;
  }
};

// The lines of `text`, each fed to a quote machine at once or one byte at a
// time (which never takes the many-bytes-at-once path).
std::vector<LineTold> Told(const S& text, bool byteByByte) {
  QuoteMachine quotes;
  std::vector<LineTold> lines(1);
  auto closed = [&](bool outOfPlace) { lines.back().outOfPlace += outOfPlace ? 1 : 0; };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (byteByByte) {
      for (std::size_t b = begin; b < i; ++b) quotes.Take(bytes + b, bytes + b + 1, closed);
    } else {
      quotes.Take(bytes + begin, bytes + i, closed);
    }
    lines.back().open = quotes.InQuotedValue();
    lines.back().closesAtEnd = quotes.ClosesAtLineEnd();
    if (!quotes.InQuotedValue()) quotes.EndLine([](bool) {});
    lines.emplace_back();
    begin = i + 1;
  }
  return lines;
}

// Long runs of quoted values are taken many bytes at a time: a quote, a
// letter, a separator or a line break at any place among them tells what
// the rule tells byte by byte.
TEST(CopyPass, LongRunsOfQuotedValuesFollowTheRule) {
  // First values of several lengths move the rest against the blocks.
  for (std::size_t lead : {0, 5, 11}) {
    S values = "\"" + S(lead, 'a') + "\"";
    for (int i = 0; i < 30; ++i) values += ",\"v" + std::to_string(i) + "\"" + (i % 7 ? "" : ",\"\"");
    for (const char* damage : {"\"", "x", "\r\n"}) {
      for (std::size_t at = 0; at <= values.size(); ++at) {
        const S lines = values.substr(0, at) + damage + values.substr(at) + "\r\nend\r\n";
        SCOPED_TRACE(testing::PrintToString(S(damage)) + " at " + std::to_string(at) + " after " +
                     std::to_string(lead));
        const std::vector<LineTold> atOnce = Told(lines, false), byteByByte = Told(lines, true);
        ASSERT_EQ(atOnce.size(), byteByByte.size());
        for (std::size_t line = 0; line < atOnce.size(); ++line)
          ASSERT_TRUE(atOnce[line] == byteByByte[line]) << "line " << line;
      }
    }
  }
}

}  // namespace
