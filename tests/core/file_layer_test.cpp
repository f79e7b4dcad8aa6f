// The file layer: line rules of the text reader, the pending I/O result,
// paths in UTF-8, and the refusal of anything that is not a disk file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/bytefile.h"
#include "platform/devicename.h"
#include "platform/ioresult.h"
#include "platform/osfile.h"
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
      {"lone LF ends a line", S("ab\ncd\r\n"), {"ab", "cd"}},
      {"LF-only file, line by line", S("a\nb\nc\n"), {"a", "b", "c"}},
      {"LF LF is an empty line", S("a\n\nb"), {"a", "", "b"}},
      {"mixed line ends", S("a\r\nb\rc\nd"), {"a", "b", "c", "d"}},
      {"last line without line end", S("ab\r\ncd"), {"ab", "cd"}},
      {"empty lines are lines", S("\r\n\r\nx\r\n"), {"", "", "x"}},
      {"CR CR is an empty line", S("a\r\rb"), {"a", "", "b"}},
      {"LF CR is two line ends", S("a\n\rb"), {"a", "", "b"}},
      {"byte 26 right after an LF", S("ab\n\x1a" "cd\n"), {"ab"}},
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

// The import loop reads a file ahead, then again from its first line.
TEST(TextFile, ReadsAgainFromTheStartAfterARewind) {
  const std::string path = TempPath("rewind.csv");
  // More than a buffer, so that the rewind drops what is buffered.
  const std::string tail(platform::ByteFile::kBufferSize + 10, 'x');
  WriteFile(path, "header\r\nfirst\n" + tail + "\r\nlast");
  platform::IOResult();
  platform::TextFile text;
  text.Reset(path);
  std::string line;
  while (!text.Eof()) text.ReadLine(line);
  EXPECT_EQ(line, "last");
  text.Rewind();
  text.ReadLine(line);
  EXPECT_EQ(line, "header");
  text.ReadLine(line);
  EXPECT_EQ(line, "first");
  text.ReadLine(line);
  EXPECT_EQ(line, tail);
  text.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  // A file not open for reading says so, as any read of it does.
  text.Rewind();
  EXPECT_NE(platform::IOResult(), 0);
}

TEST(TextFile, LinesHaveNoLengthLimit) {
  std::string longLine(3 * platform::ByteFile::kBufferSize + 17, 'x');
  // The CR LF pair straddles a buffer boundary; an LF alone ends the last.
  std::string first(platform::ByteFile::kBufferSize - 1, 'y');
  std::string path = TempPath("long.txt");
  WriteFile(path, first + "\r\n" + longLine + "\n" + "z\n");
  platform::TextFile f;
  f.Reset(path);
  std::string a, b, c;
  f.ReadLine(a);
  f.ReadLine(b);
  f.ReadLine(c);
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, longLine);
  EXPECT_EQ(c, "z");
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
  f.Rewrite(std::string(platform::os::kMaxPath + 1, 'a'));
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

// --- Only disk files ------------------------------------------------------

TEST(DeviceName, FollowsTheRuleWindowsOpensDevicesBy) {
  struct Case {
    const char* path;
    bool device;
  } cases[] = {
      {"COM1", true},
      {"com9", true},
      {"LPT1", true},
      {"COM0", true},
      {"COM\xC2\xB9", true},  // COM and a superscript one
      {"AUX", true},
      {"CON", true},
      {"PRN", true},
      {"nul", true},
      {"CONIN$", true},
      {"conout$.txt", true},
      {"aux.csv", true},
      {"nul.txt", true},
      {"aux.tar.gz", true},
      {"C:\\dir\\nul.txt", true},
      {"C:/dir/Con", true},
      {"..\\prn.csv", true},
      {"nul .txt", true},
      {"aux  ", true},
      {"com1:", true},
      {"C:com1", true},
      {"\\\\.\\COM1", true},
      {"\\\\.\\pipe\\x", true},
      {"//./com1", true},
      {"\\\\.", true},
      {"\\\\.\\C:\\contacts.csv", true},
      // The long-path form names a file when a drive's folder, a share or a
      // volume follows it, and a device otherwise.
      {"\\\\?\\C:\\contacts.csv", false},
      {"\\??\\C:\\contacts.csv", false},
      {"//?/c:/dir/contacts.csv", false},
      {"\\\\?\\UNC\\server\\share\\contacts.csv", false},
      {"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-000000000000}\\contacts.csv", false},
      // The form is taken as it stands: a device's name there is a file's.
      {"\\\\?\\C:\\dir\\com1.csv", false},
      {"\\??\\C:\\dir\\nul.txt", false},
      {"//?/C:/dir/con", false},
      {"\\\\?\\UNC\\server\\share\\aux.csv", false},
      {"\\\\?\\GLOBALROOT\\Device\\Serial0", true},
      {"\\\\?\\globalroot\\Device\\HarddiskVolume1\\contacts.csv", true},
      {"\\??\\COM1", true},
      {"\\\\?\\pipe\\x", true},
      {"\\\\?\\C:", true},
      {"\\\\?\\C:\\", true},
      {"\\\\?\\", true},
      {"\\\\?\\Volume{0b1c2d3e}", true},
      {"contacts.csv", false},
      {"COM10", false},
      {"COM", false},
      {"COMA", false},
      {"LPT", false},
      {"console.csv", false},
      {"auxiliary.csv", false},
      {"my aux.csv", false},
      {"x.aux", false},
      {"C:\\aux\\contacts.csv", false},
      {"C:\\dir\\", false},
      {"C:", false},
      {"", false},
      {"\\\\server\\share\\contacts.csv", false},
      {"\\\\server\\share\\com1x.csv", false},
      // Nor does a share know device names.
      {"\\\\server\\share\\aux.csv", false},
      {"//server/share/com1", false},
      {"\\.\\contacts.csv", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::NamesDevice(c.path), c.device) << c.path;
  }
}

// A device would be opened and read as a file, and a read of a serial port,
// the console or a pipe waits for input that never comes. Each is refused at
// once, for reading and for writing, with a code pending and nothing opened.
// Natively only what would wait is refused: devices and folders open there,
// and the tests of the copy pass fail reads and writes with them.
TEST(ByteFile, DevicesPipesAndFoldersAreRefusedAtOnce) {
#ifdef _WIN32
  const std::string folder = TempPath("a_folder");
  std::filesystem::create_directories(folder);
  // A pipe that exists and waits for a client: opening it would connect.
  const char kPipe[] = "\\\\.\\pipe\\cardferry_file_layer_test";
  HANDLE pipe = CreateNamedPipeA(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096,
                                 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string cases[] = {
      "COM1", "aux.csv", "C:\\dir\\nul.txt", "\\\\.\\COM1", "\\\\.\\pipe\\x", kPipe, folder, "CON",
      "conout$", "lpt1:", "nul .txt", testing::TempDir() + "prn.csv", "\\\\?\\GLOBALROOT\\Device\\Null",
      "\\??\\COM1", "\\\\?\\pipe\\cardferry_file_layer_test", "\\\\.\\C:\\windows\\win.ini",
  };
#else
  const std::string fifo = TempPath("fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string cases[] = {fifo};
#endif
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    platform::IOResult();
    platform::ByteFile f;
    f.Reset(path);
    EXPECT_FALSE(f.IsOpen()) << "opened for reading";
    EXPECT_NE(platform::IOResult(), 0);
    f.Rewrite(path);
    EXPECT_FALSE(f.IsOpen()) << "opened for writing";
    EXPECT_NE(platform::IOResult(), 0);
    platform::TextFile t;
    t.Reset(path);
    EXPECT_FALSE(t.IsOpen()) << "opened as text";
    EXPECT_NE(platform::IOResult(), 0);
  }
#ifdef _WIN32
  EXPECT_FALSE(ConnectNamedPipe(pipe, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING)) << "a client connected";
  CloseHandle(pipe);
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folder is still a folder";
  EXPECT_FALSE(std::filesystem::exists(testing::TempDir() + "prn.csv"));
  std::filesystem::remove(folder);
#else
  struct stat st;
  EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
  std::remove(fifo.c_str());
#endif
}

// --- Paths in UTF-8 ---------------------------------------------------------

// A folder outside the ANSI code page: the file is created under its real
// name, written, found again by another spelling and read back.
TEST(ByteFile, FoldersOutsideTheAnsiCodePageRoundTrip) {
  namespace fs = std::filesystem;
  const std::string top = TempPath("\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82\xD0\xB0\xD0\xBA\xD1\x82\xD1\x8B");  // Контакты
  const std::string folder = top + "/\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  const std::string path = folder + "/contacts.csv";
  fs::remove_all(fs::u8path(top));
  ASSERT_TRUE(fs::create_directories(fs::u8path(folder)));
  platform::IOResult();

  platform::ByteFile out;
  out.Rewrite(path);
  ASSERT_TRUE(out.IsOpen());
  const std::string text = "\"Ann\",\"Lee\"\r\n\"Bob\",\"Ray\"\r\n";
  out.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  out.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  std::error_code error;
  EXPECT_EQ(fs::file_size(fs::u8path(path), error), text.size()) << "not under its own name";

  EXPECT_TRUE(platform::os::SameFile(path, platform::os::FullPath(path)));
  platform::TextFile in;
  in.Reset(platform::os::FullPath(path));
  ASSERT_EQ(platform::IOResult(), 0);
  std::vector<std::string> lines;
  while (!in.Eof()) {
    lines.emplace_back();
    in.ReadLine(lines.back());
  }
  in.Close();
  EXPECT_EQ(platform::IOResult(), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"\"Ann\",\"Lee\"", "\"Bob\",\"Ray\""}));
  fs::remove_all(fs::u8path(top));
}

#ifdef _WIN32
// A path over the classic 259 UTF-16 units opens as well as a shorter one,
// under its own name, neither cut nor refused: "Ж" is one unit, a character
// beyond the first plane two. Only a path longer than any Windows takes is
// refused.
TEST(ByteFile, PathOverTheClassicLimitOpensUnderItsOwnName) {
  namespace fs = std::filesystem;
  const std::string kZhe = "\xD0\x96", kSmile = "\xF0\x9F\x98\x80";
  // Folders of 100 units each: the file system under Wine allows 255 bytes
  // a name.
  const std::string top = testing::TempDir() + "cardferry_long";
  std::string folder = top;
  std::size_t units = folder.size();
  while (units < 150) {
    folder += "\\";
    for (int i = 0; i < 100; ++i) folder += kZhe;
    units += 101;
  }
  fs::remove_all(fs::u8path(top));
  ASSERT_TRUE(fs::create_directories(fs::u8path(folder)));
  auto pathOf = [&](std::size_t length) {
    std::string path = folder + "\\" + kSmile;
    for (std::size_t n = units + 3; n < length; ++n) path += kZhe;
    return path;
  };
  const std::string fits = pathOf(259), over = pathOf(260), farOver = pathOf(300);
  ASSERT_GT(fits.size(), 400u) << "far more bytes than units";
  for (const std::string& path : {fits, over, farOver}) {
    SCOPED_TRACE(path.size());
    platform::IOResult();
    platform::ByteFile f;
    f.Rewrite(path);
    ASSERT_TRUE(f.IsOpen());
    f.Write(reinterpret_cast<const std::uint8_t*>(path.data()), path.size());
    f.Close();
    EXPECT_EQ(platform::IOResult(), 0);
    std::error_code error;
    EXPECT_EQ(fs::file_size(fs::u8path(path), error), path.size()) << "not under its own name";
    f.Reset(path);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(platform::IOResult(), 0);
    f.Close();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(folder)), fs::directory_iterator()), 3)
      << "a file written under a shortened name";

  // The long-path form spelt with forward slashes, as scripts may write it.
  std::string slashed = "//?/" + farOver;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  platform::IOResult();
  platform::ByteFile bySlashes;
  bySlashes.Reset(slashed);
  EXPECT_TRUE(bySlashes.IsOpen()) << slashed;
  EXPECT_EQ(platform::IOResult(), 0);
  bySlashes.Close();

  std::string tooLong = "C:\\";  // one unit over the limit
  for (std::size_t n = 3; n <= platform::os::kMaxPath; ++n) tooLong += kZhe;
  platform::ByteFile f;
  for (auto open : {&platform::ByteFile::Reset, &platform::ByteFile::Rewrite}) {
    (f.*open)(tooLong);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(platform::IOResult(), platform::kIONameTooLong);
  }
  fs::remove_all(fs::u8path(top));
}

TEST(ByteFile, PathThatIsNotUtf8IsABadName) {
  const std::string cases[] = {
      testing::TempDir() + "\xE9t\xE9.csv",             // ANSI, not UTF-8
      testing::TempDir() + "\xED\xA0\x80.csv",          // an encoded surrogate
      testing::TempDir() + std::string("a\0b.csv", 7),  // a NUL inside
  };
  for (const std::string& path : cases) {
    platform::IOResult();
    platform::ByteFile f;
    f.Rewrite(path);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(platform::IOResult(), platform::kIOInvalidName);
    f.Reset(path);
    EXPECT_EQ(platform::IOResult(), platform::kIOInvalidName);
  }
}
#endif

// --- Full paths -------------------------------------------------------------

TEST(FullPath, AsTheSystemResolvesIt) {
  struct Case {
    std::string path, full;
  };
#ifdef _WIN32
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\windows"));
  // Drive Z's current folder, as the command prompt keeps it.
  SetEnvironmentVariableA("=Z:", "Z:\\tmp");
  const Case cases[] = {
      {"C:/dir/contacts.csv", "C:\\dir\\contacts.csv"},
      {"contacts.csv", "C:\\windows\\contacts.csv"},
      {"sub/contacts.csv", "C:\\windows\\sub\\contacts.csv"},
      {"..\\contacts.csv", "C:\\contacts.csv"},
      {"\\contacts.csv", "C:\\contacts.csv"},
      {"Z:contacts.csv", "Z:\\tmp\\contacts.csv"},
      {"C:\\dir\\.\\x\\..\\contacts.csv", "C:\\dir\\contacts.csv"},
      {"D:\\dir\\contacts.csv", "D:\\dir\\contacts.csv"},
      {"\\\\server\\share\\dir\\contacts.csv", "\\\\server\\share\\dir\\contacts.csv"},
      // The long-path form and the system's own form stand as they are.
      {"\\\\?\\C:\\dir\\contacts.csv", "\\\\?\\C:\\dir\\contacts.csv"},
      {"\\??\\C:\\dir\\contacts.csv", "\\??\\C:\\dir\\contacts.csv"},
      {"C:\\\xD0\x9A\\\xE6\x97\xA5/contacts.csv", "C:\\\xD0\x9A\\\xE6\x97\xA5\\contacts.csv"},
      {"", ""},
  };
#else
  std::string cwd = std::filesystem::current_path().string();
  if (cwd.back() != '/') cwd += '/';
  const Case cases[] = {
      {"/dir/contacts.csv", "/dir/contacts.csv"},
      {"contacts.csv", cwd + "contacts.csv"},
      {"sub/contacts.csv", cwd + "sub/contacts.csv"},
      {"", ""},
  };
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(platform::os::FullPath(c.path), c.full) << c.path;
  }
#ifdef _WIN32
  SetEnvironmentVariableA("=Z:", nullptr);
#endif
}

}  // namespace
