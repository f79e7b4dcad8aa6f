// The copy pass and the line reader together, through real files, on
// arbitrary export bytes.
//
// The first input byte chooses a layout: with its high bit set, the export
// starts with plain filler that ends a few bytes (the low bits) short of the
// file layer's buffer, so that the rest of the input straddles a buffer
// boundary. The remaining bytes follow.
//
// Checks: the scratch file equals the export less every CR and LF that stands
// inside quotes, computed here byte by byte; the lines read back equal those
// of a plain splitter written from the line rules; and those lines joined
// with their line ends give back the scratch file up to its first byte 26.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/copypass.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// A private folder for the two files, removed when the fuzzer ends normally.
struct Folder {
  std::string path, exportPath, scratchPath;
  Folder() {
    char name[] = "/tmp/cardferry-fuzz-XXXXXX";
    Require(mkdtemp(name) != nullptr);
    path = name;
    exportPath = path + "/export.csv";
    scratchPath = path + "/pvcnvt.cvt";
  }
  ~Folder() {
    std::remove(exportPath.c_str());
    std::remove(scratchPath.c_str());
    rmdir(path.c_str());
  }
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr);
  Require(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  Require(std::fclose(f) == 0);
}

std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  Require(f != nullptr);
  std::string bytes;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// The scratch file's content, one byte at a time: a byte stands inside
// quotes when an odd number of quotes precede it.
std::string PlainCopy(const std::string& exportBytes) {
  std::string out;
  int quotes = 0;
  for (char c : exportBytes) {
    bool inside = quotes % 2 == 1;
    if (!(inside && (c == '\r' || c == '\n'))) out += c;
    if (c == '"') ++quotes;
  }
  return out;
}

struct Line {
  std::string text, end;  // the line end: "\r\n", "\r", "\n" or nothing
};

// The text ends at the first byte 26; a CR ends a line, taking an LF right
// after it along; an LF alone ends a line too; the last line may have no
// line end.
std::vector<Line> PlainSplit(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<Line> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back({text.substr(i), ""});
      break;
    }
    Line line{text.substr(i, end - i), text.substr(end, 1)};
    i = end + 1;
    if (line.end == "\r" && i < text.size() && text[i] == '\n') {
      line.end += '\n';
      ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  std::string exportBytes;
  if (data[0] & 0x80) exportBytes.assign(platform::ByteFile::kBufferSize - (data[0] & 0x7F), 'x');
  exportBytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  WriteFile(folder.exportPath, exportBytes);

  platform::IOResult();
  platform::ByteFile from, to;
  from.Reset(folder.exportPath);
  to.Rewrite(folder.scratchPath);
  CopyDroppingQuotedLineBreaks(from, to);
  to.Close();
  from.Close();
  Require(platform::IOResult() == 0);

  // An export that begins with a UTF-16 mark is written out as UTF-8 behind
  // a UTF-8 mark; every other one follows the byte model.
  const bool utf16 = exportBytes.compare(0, 2, "\xFF\xFE") == 0 || exportBytes.compare(0, 2, "\xFE\xFF") == 0;
  const std::string scratch = ReadFile(folder.scratchPath);
  if (utf16)
    Require(scratch.compare(0, 3, "\xEF\xBB\xBF") == 0);
  else
    Require(scratch == PlainCopy(exportBytes));

  std::vector<std::string> read;
  platform::TextFile text;
  text.Reset(folder.scratchPath);
  while (!text.Eof()) {
    std::string line;
    text.ReadLine(line);
    read.push_back(line);
  }
  text.Close();
  Require(platform::IOResult() == 0);

  std::vector<Line> expected = PlainSplit(scratch);
  Require(read.size() == expected.size());
  std::string joined;
  for (std::size_t i = 0; i < read.size(); ++i) {
    Require(read[i] == expected[i].text);
    joined += read[i] + expected[i].end;
  }
  Require(joined == scratch.substr(0, scratch.find('\x1a')));
  return 0;
}
