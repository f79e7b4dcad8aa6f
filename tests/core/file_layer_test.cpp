// The file layer: line rules of the text reader and the pending I/O result.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"

namespace {

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "cardferry_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFile, ReadsLinesByTheLineRules) {
  using S = std::string;
  const LineCase cases[] = {
      {"empty file", S(""), {}},
      {"CR LF ends a line", S("ab\r\ncd\r\n"), {"ab", "cd"}},
      {"lone CR ends a line", S("ab\rcd\r"), {"ab", "cd"}},
      {"lone LF is a character", S("ab\ncd\r\n"), {"ab\ncd"}},
      {"LF-only file is one line", S("a\nb\nc\n"), {"a\nb\nc\n"}},
      {"last line without line end", S("ab\r\ncd"), {"ab", "cd"}},
      {"empty lines are lines", S("\r\n\r\nx\r\n"), {"", "", "x"}},
      {"CR CR is an empty line", S("a\r\rb"), {"a", "", "b"}},
      {"LF CR", S("a\n\rb"), {"a\n", "b"}},
      {"byte 26 ends the text", S("ab\r\ncd\x1a" "ef\r\ngh"), {"ab", "cd"}},
      {"byte 26 at the start", S("\x1a" "ab\r\n"), {}},
      {"byte 26 after a line end", S("ab\r\n\x1a\r\n"), {"ab"}},
      {"NUL bytes are characters", S("a\0b\r\n", 5), {S("a\0b", 3)}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("lines.txt");
    WriteFile(path, c.bytes);
    platform::TextFile f;
    f.Reset(path);
    ASSERT_EQ(platform::IOResult(), 0);
    std::vector<std::string> got;
    while (!f.Eof()) {
      std::string line;
      f.ReadLine(line);
      got.push_back(line);
    }
    f.Close();
    EXPECT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(got, c.lines);
  }
}

TEST(TextFile, LinesHaveNoLengthLimit) {
  std::string longLine(3 * platform::ByteFile::kBufferSize + 17, 'x');
  // The CR LF pair straddles a buffer boundary.
  std::string first(platform::ByteFile::kBufferSize - 1, 'y');
  std::string path = TempPath("long.txt");
  WriteFile(path, first + "\r\n" + longLine + "\r\n");
  platform::TextFile f;
  f.Reset(path);
  std::string a, b;
  f.ReadLine(a);
  f.ReadLine(b);
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, longLine);
  EXPECT_TRUE(f.Eof());
  f.Close();
  EXPECT_EQ(platform::IOResult(), 0);
}

TEST(IOResult, PendingCodeRules) {
  platform::IOResult();
  EXPECT_EQ(platform::IOResult(), 0) << "nothing pending at first";

  platform::ByteFile f;
  f.Reset(TempPath("does-not-exist"));
  int first = platform::IOResult();
  EXPECT_NE(first, 0) << "a failed open leaves a code";
  EXPECT_EQ(platform::IOResult(), 0) << "testing clears it";

  f.Reset(TempPath("does-not-exist"));
  f.Rewrite(std::string(300, 'a'));
  EXPECT_EQ(platform::IOResult(), platform::kIONameTooLong) << "a later failure replaces an earlier one";

  std::string ok = TempPath("exists.bin");
  WriteFile(ok, "x");
  f.Reset(ok);
  EXPECT_EQ(platform::IOResult(), 0) << "success leaves nothing pending";
  EXPECT_EQ(f.ReadByte(), 'x');
  EXPECT_TRUE(f.Eof());
  f.ReadByte();
  EXPECT_EQ(platform::IOResult(), platform::kIOReadPastEnd);
  f.Close();
  f.Close();
  EXPECT_EQ(platform::IOResult(), platform::kIOFileNotOpen) << "closing a closed file";
}

TEST(ByteFile, PathsLongerThan259CharactersFailUncut) {
  const std::string dir = testing::TempDir();
  struct Case {
    std::size_t length;
    bool opens;
  } cases[] = {{259, true}, {260, false}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The short name that cutting would produce exists, so a cut would open it.
    std::string path = dir + std::string(c.length - dir.size(), 'p');
    std::string cut = path.substr(0, 259);
    platform::IOResult();
    platform::ByteFile probe;
    probe.Rewrite(cut);
    if (platform::IOResult() != 0) GTEST_SKIP() << "the system refuses a name this long";
    probe.Close();
    platform::ByteFile f;
    f.Reset(path);
    EXPECT_EQ(platform::IOResult() == 0, c.opens);
    std::remove(cut.c_str());
  }
}

TEST(ByteFile, EmptyNameIsRefused) {
  platform::ByteFile f;
  f.Reset("");
  EXPECT_NE(platform::IOResult(), 0);
  EXPECT_FALSE(f.IsOpen());
}

TEST(ByteFile, CopiesEveryByteThroughTheBuffers) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 251));
  std::string in = TempPath("in.bin"), out = TempPath("out.bin");
  WriteFile(in, bytes);
  platform::ByteFile src, dst;
  src.Reset(in);
  dst.Rewrite(out);
  while (!src.Eof()) dst.WriteByte(src.ReadByte());
  dst.Close();
  src.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  std::ifstream copy(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, bytes);
}

TEST(ByteFile, BlockWritesMatchSingleByteWrites) {
  const std::size_t kBuf = platform::ByteFile::kBufferSize;
  // Blocks that fill the buffer exactly, overrun it, and exceed it twice over.
  const std::size_t sizes[] = {0, 1, 7, kBuf - 8, kBuf, 3, 2 * kBuf + 5, 0, 11};
  std::string expected;
  std::string out = TempPath("blocks.bin");
  platform::IOResult();
  platform::ByteFile f;
  f.Rewrite(out);
  for (std::size_t n : sizes) {
    std::string block;
    for (std::size_t i = 0; i < n; ++i) block.push_back(static_cast<char>(expected.size() + i));
    f.Write(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
    expected += block;
    f.WriteByte('|');
    expected += '|';
  }
  f.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  std::ifstream copy(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, expected);

  f.Reset(out);
  ASSERT_EQ(platform::IOResult(), 0);
  const std::uint8_t bytes[3] = {1, 2, 3};
  f.Write(bytes, 3);
  EXPECT_EQ(platform::IOResult(), platform::kIOFileNotOpen) << "writing a file opened for reading";
  f.Close();
}

// A file is read or written, never both: an operation of the other direction
// is refused with "file not open" and leaves the file as it was, bytes still
// waiting in the write buffer included.
TEST(ByteFile, RefusesTheOtherDirection) {
  using platform::ByteFile;
  struct Case {
    const char* name;
    bool writing;  // the file is created for writing, "pending" waiting in its buffer
    std::function<void(ByteFile&)> refused;
  };
  const Case cases[] = {
      {"ReadByte of a file opened for writing", true,
       [](ByteFile& f) { EXPECT_EQ(f.ReadByte(), 0); }},
      {"Buffered of a file opened for writing", true,
       [](ByteFile& f) {
         const std::uint8_t* data = nullptr;
         EXPECT_EQ(f.Buffered(data), 0u);
       }},
      {"Eof of a file opened for writing", true, [](ByteFile& f) { EXPECT_TRUE(f.Eof()); }},
      {"WriteByte to a file opened for reading", false, [](ByteFile& f) { f.WriteByte('!'); }},
  };
  const std::string path = TempPath("direction.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::IOResult();
    ByteFile f;
    if (c.writing) {
      f.Rewrite(path);
      f.Write(reinterpret_cast<const std::uint8_t*>("pending"), 7);
    } else {
      WriteFile(path, "ab");
      f.Reset(path);
      EXPECT_EQ(f.ReadByte(), 'a');
    }
    ASSERT_EQ(platform::IOResult(), 0);

    c.refused(f);
    EXPECT_EQ(platform::IOResult(), platform::kIOFileNotOpen);

    if (c.writing) {
      f.WriteByte('!');
    } else {
      EXPECT_EQ(f.ReadByte(), 'b');
      EXPECT_TRUE(f.Eof());
    }
    f.Close();
    EXPECT_EQ(platform::IOResult(), 0);
    std::ifstream written(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, c.writing ? "pending!" : "ab");
  }
}

}  // namespace
