// The copy pass and the line reader together, through real files, on
// arbitrary export bytes.
//
// The first input byte chooses a layout: with its high bit set, the export
// starts with plain filler that ends a few bytes (the low bits) short of the
// file layer's buffer, so that the rest of the input straddles a buffer
// boundary. The remaining bytes follow.
//
// Checks on every export: the lines read back are those of a plain splitter
// written from the line rules, and joined with their line ends they give
// back the scratch file up to its first byte 26; an export that begins with
// a UTF-16 mark is written as UTF-8 behind a UTF-8 mark.
//
// Checks on a sound export, as the plain reader (tests/support/plainreader.h)
// tells it, whatever its lines look like: the scratch file up to its first
// byte 26 is the export less the line breaks inside quoted values (a UTF-8
// mark kept); after that byte only line breaks may be left out; and each
// line read back after the header holds the values the plain reader reads
// on that line of the export, no more and no fewer.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/copypass.h"
#include "export/linevalues.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"
#include "platform/utf8check.h"
#include "tests/support/plainreader.h"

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
  const std::string scratch = ReadFile(folder.scratchPath);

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

  // An export that begins with a UTF-16 mark is written out as UTF-8 behind
  // a UTF-8 mark; the plain reader reads no UTF-16.
  if (exportBytes.compare(0, 2, "\xFF\xFE") == 0 || exportBytes.compare(0, 2, "\xFE\xFF") == 0) {
    Require(scratch.compare(0, 3, "\xEF\xBB\xBF") == 0);
    return 0;
  }
  const plainreader::Reading plain = plainreader::Read(exportBytes);
  if (!plain.sound) return 0;

  // The scratch file: the export less the line breaks inside quoted values
  // up to the text's end; after it the bytes are the export's, but for line
  // breaks, which the pass may drop there too.
  const std::string mark = platform::BeginsWithUtf8Mark(exportBytes) ? platform::kUtf8Mark : "";
  const std::size_t textEnd = exportBytes.find('\x1a');
  const std::size_t scratchTextEnd = scratch.find('\x1a');
  Require(scratch.substr(0, scratchTextEnd) == mark + plain.joined);
  Require((textEnd == std::string::npos) == (scratchTextEnd == std::string::npos));
  if (textEnd != std::string::npos) {
    auto lessLineBreaks = [](std::string bytes) {
      bytes.erase(std::remove_if(bytes.begin(), bytes.end(),
                                 [](char c) { return c == '\r' || c == '\n'; }),
                  bytes.end());
      return bytes;
    };
    Require(lessLineBreaks(scratch.substr(scratchTextEnd)) ==
            lessLineBreaks(exportBytes.substr(textEnd)));
  }

  // The lines read back after the header, value by value.
  if (read.empty()) return 0;
  Require(read.size() - 1 == plain.lines.size());
  for (std::size_t i = 1; i < read.size(); ++i) {
    Require(read[i] == plain.lines[i - 1].text);
    std::vector<std::string> values;
    linevalues::ReadValues(read[i], plain.separator,
                           [&](std::size_t, const linevalues::Value& value) {
                             values.push_back(value.Text());
                           });
    Require(values == plain.lines[i - 1].values);
  }
  return 0;
}
