// The copy pass and the line reader together, through real files, on
// arbitrary export bytes.
//
// The first input byte chooses a layout: with its high bit set, the export
// starts with plain filler that ends a few bytes (the low bits) short of the
// file layer's buffer, so that the rest of the input straddles a buffer
// boundary. The remaining bytes follow.
//
// Checks: the scratch file equals the export less every CR and LF inside a
// quoted value, computed here byte by byte by the quote rule, a stray
// opening quote read as an ordinary character and read again from its
// line; the lines read
// back equal those of a plain splitter written from the line rules; those
// lines joined with their line ends give back the scratch file up to its
// first byte 26; and each contact line read back holds the values of one
// record of the plain reading, no more and no fewer: no entry is ever made
// of a fragment of another contact.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "conversion/copypass.h"
#include "export/linevalues.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"
#include "platform/utf8check.h"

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

// The separators between the values of a line read on its own by the
// quote rule below.
std::size_t SeparatorsOf(const std::string& line, char separator) {
  std::size_t count = 0;
  enum { kStart, kQuoted, kQuoteSeen, kBare } at = kStart;
  for (char c : line) {
    if (at == kQuoted) {
      if (c == '"') at = kQuoteSeen;
    } else if (at == kQuoteSeen && c == '"') {
      at = kQuoted;
    } else if (c == separator) {
      ++count;
      at = kStart;
    } else {
      at = at == kStart && c == '"' ? kQuoted : kBare;
    }
  }
  return count;
}

// The separators between the header's names, read after its UTF-8 mark: a
// header with quotes out of place is parted at every separator.
std::size_t HeaderSeparators(std::string header, char separator) {
  if (platform::BeginsWithUtf8Mark(header)) header.erase(0, platform::kUtf8MarkSize);
  bool damaged = false;
  linevalues::ReadValues(header, separator, [](std::size_t, const linevalues::Value&) {},
                         &damaged);
  return damaged ? static_cast<std::size_t>(std::count(header.begin(), header.end(), separator))
                 : SeparatorsOf(header, separator);
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// What one reading by the rule below gives: the scratch file, the records,
// and the first quote found stray, if any.
struct Reading {
  std::string out;
  std::vector<std::vector<std::string>> records;
  std::size_t stray = std::string::npos;  // where in the export
  bool inside = false;                    // a quote inside a value, not an opening one
  bool plain = false;                     // the line of the quote at `stray` is read as it stands
  bool strayLineCrossesABlock = false;    // its line's written bytes cross a buffer's end
};

// The scratch file's content, one byte at a time. The header line ends at
// its first line break, whatever its quotes; its separator is its first
// comma outside quotes (after an even count of them), else a tab, else a
// semicolon, else a comma. After it, a spreadsheet's quote rule: a quote opens a quoted value
// only as a value's first byte; inside, a doubled quote is one quote and
// any other closes it; only a line break inside a quoted value is dropped.
// A quote at `strays` is an ordinary character, and its bare value is
// written quoted ("Ann as """Ann"). `records` takes the values of every
// line after the header as the rule reads them, the dropped line breaks
// left out.
//
// Before the first byte 26, a quoted value that took in a line break was
// opened by a stray quote when a line that began and ended inside it holds,
// read on its own, at least two separators and at least half the header's,
// or when it closes on the line after its own right after a separator, or
// at the start of a contact line after a line that ended in a quote (one
// with lines of text inside it stays one value): the reading
// stops there and names that quote. So too on a line that took in no line
// break and had no stray quote read yet, for the quote that opened the
// first value of it to close right after a separator: with text after the
// closing quote, or at the line's end when the next line that is not blank
// holds fewer separators than a contact line.
//
// A quote at `insides`, inside a quoted value, is an ordinary character of
// it, written doubled. Such a quote is found where a value with lines of
// text inside it closes right after a separator, or takes in a contact
// line, and before that close, or on the line before that contact line
// (else on it, the first), a run of quotes of even length is followed by a
// separator or the line's end: the last but one of them. So too where a
// value that took in a line break closes on a later line with text after
// its quote, not right after a separator, and not at the start of a
// contact line after a line that ended in a quote, where the header has
// two separators or more.
//
// So too, where the header has two separators or more, the second quote of
// an empty quoted value that ends its line right after a separator (on a
// line that took in no line break and had no stray quote read), when the
// next line that is not blank reads as the lines of a note opened at that
// quote (see nextLineIsText below). Where the value so
// read would be found opened by a stray quote, or close right after a
// separator with no doubled quote before, or be open at the text's end or
// the export's, the reading stops there and names its opening quote as
// `plain`: that line is read as it stands, and the rule is not tried on it
// again (`plains`).
Reading ReadByRule(const std::string& exportBytes, const std::set<std::size_t>& strays,
                   const std::set<std::size_t>& insides, const std::set<std::size_t>& plains,
                   char& separator) {
  Reading r;
  std::string& out = r.out;
  std::size_t i = 0;
  bool inQuotes = false, comma = false, tab = false, semicolon = false;
  std::string header;
  for (; i < exportBytes.size(); ++i) {
    const char c = exportBytes[i];
    if (c == '"') inQuotes = !inQuotes;
    out += c;
    if (c == '\r' || c == '\n') {
      // An LF right after a CR ends the same line.
      if (c == '\r' && i + 1 < exportBytes.size() && exportBytes[i + 1] == '\n') out += exportBytes[++i];
      ++i;
      break;
    }
    header += c;
    if (!inQuotes) {
      comma |= c == ',';
      tab |= c == '\t';
      semicolon |= c == ';';
    }
  }
  separator = comma ? ',' : tab ? '\t' : semicolon ? ';' : ',';
  const std::size_t headerSeparators = HeaderSeparators(header, separator);
  const std::size_t fewest = std::max<std::size_t>(2, (headerSeparators + 1) / 2);
  const bool contactLinesKnown = headerSeparators >= fewest;
  const std::size_t kBlock = platform::ByteFile::kBufferSize;
  enum { kStart, kQuoted, kQuoteSeen, kBare } at = kStart;
  std::vector<std::string> record;
  std::string value;
  bool lineHasText = false;
  bool textEnded = exportBytes.find('\x1a') < i;
  std::size_t opened = 0;        // where the open quoted value opened
  std::size_t spanOpened = 0;    // where the last value to take in a line break opened
  bool spanning = false;         // it took in a line break, and has not closed since
  bool lineBeganSpanning = false;
  bool innerLines = false;       // the spanning value has had a line inside it
  std::size_t lineBegins = i;    // in the export
  std::size_t scanFrom = i;      // on the line, after the last quote read as ordinary inside a value
  std::size_t previousFrom = 0, previousEnd = 0;  // the same, and the end, of the line before
  // Of [from, end), inside a quoted value, the last (or the `first`) run of
  // quotes of even length that a separator or the end follows: where its
  // last but one quote stands, or npos.
  auto doubledClose = [&](std::size_t from, std::size_t end, bool first) {
    std::size_t found = std::string::npos;
    for (std::size_t k = from; k < end;) {
      if (exportBytes[k] != '"') {
        ++k;
        continue;
      }
      std::size_t run = k;
      while (run < end && exportBytes[run] == '"') ++run;
      if ((run - k) % 2 == 0 && (run == end || exportBytes[run] == separator)) {
        found = run - 2;
        if (first) break;
      }
      k = run;
    }
    return found;
  };
  std::size_t lineOut = out.size();
  std::size_t openedLineOut = 0;  // where the opened value's line begins, written
  // The first value of the line that opened on it and closed right after a
  // separator, and whether at the line's end; a stray quote read on it.
  std::size_t closeAfterSeparator = std::string::npos;
  bool closeAtEnd = false, lineHadStray = false;
  auto closes = [&](std::size_t i, bool atEnd) {  // a quote at i - 1 closes the value
    if (closeAfterSeparator == std::string::npos && opened >= lineBegins && i >= 2 &&
        i - 2 > opened && exportBytes[i - 2] == separator) {
      closeAfterSeparator = opened;
      closeAtEnd = atEnd;
    }
  };
  auto endValue = [&] {
    record.push_back(value);
    value.clear();
  };
  auto endLine = [&] {
    if (lineHasText) endValue();
    r.records.push_back(record);
    record.clear();
    lineHasText = false;
    at = kStart;
  };
  auto stray = [&](std::size_t quote, std::size_t lineOutBegins) {
    r.stray = quote;
    r.strayLineCrossesABlock = lineOutBegins / kBlock != out.size() / kBlock;
  };
  // The spanning value's opening quote is stray; but one read on from an
  // empty value at its line's end (its second quote among `insides`, a
  // line break after it) was no note: its line is read as it stands.
  auto openedAtEmptyValue = [&] {
    const std::size_t after = spanOpened + 2;
    return insides.count(spanOpened + 1) && after < exportBytes.size() &&
           (exportBytes[after] == '\r' || exportBytes[after] == '\n');
  };
  auto plain = [&] {
    r.stray = spanOpened;
    r.plain = true;
  };
  auto strayOpening = [&] {
    if (openedAtEmptyValue())
      plain();
    else
      stray(spanOpened, openedLineOut);
  };
  // The first line after the one ending at `i` (with `c`) that is not
  // blank holds fewer separators than a contact line; false when there is
  // none with a line end, or it holds a byte 26. With `afterEmpty`, the
  // line `own` before ended in an empty value, and the line is read as the
  // lines of a note opened at its second quote: text that holds fewer
  // separators than a contact line, or a closing quote not right after a
  // separator, with a separator or the line's end after it, and no more
  // separators after it than the header has, with those of `own`.
  auto nextLineIsText = [&](std::size_t i, char c, bool afterEmpty, const std::string& own) {
    std::size_t next = i + 1;
    if (c == '\r' && next < exportBytes.size() && exportBytes[next] == '\n') ++next;
    for (;;) {
      const std::size_t nextEnd = exportBytes.find_first_of("\r\n", next);
      if (nextEnd == std::string::npos) return false;
      const std::string nextLine = exportBytes.substr(next, nextEnd - next);
      if (Blank(nextLine)) {
        next = nextEnd + 1;
        if (exportBytes[nextEnd] == '\r' && next < exportBytes.size() && exportBytes[next] == '\n')
          ++next;
        continue;
      }
      if (nextLine.find('\x1a') != std::string::npos) return false;
      std::size_t q = 0;
      while (afterEmpty && q < nextLine.size() &&
             !(nextLine[q] == '"' && (q + 1 == nextLine.size() || nextLine[q + 1] != '"')))
        q += nextLine[q] == '"' ? 2 : 1;
      if (!afterEmpty || q >= nextLine.size()) return SeparatorsOf(nextLine, separator) < fewest;
      if (q > 0 && nextLine[q - 1] == separator) return false;
      if (q + 1 < nextLine.size() && nextLine[q + 1] != separator) return false;
      return SeparatorsOf(own, separator) + SeparatorsOf(nextLine.substr(q + 1), separator) <=
             headerSeparators;
    }
  };
  for (; i < exportBytes.size(); ++i) {
    const char c = exportBytes[i];
    if (c == '\x1a' && !textEnded && at == kQuoted && spanning && openedAtEmptyValue()) {
      plain();  // the text ends inside it
      return r;
    }
    if (c == '\x1a') textEnded = true;
    const bool lineBreak = c == '\r' || c == '\n';
    if (lineBreak) {
      const bool sameLineEnd = c == '\n' && i > 0 && exportBytes[i - 1] == '\r';
      const std::string line = exportBytes.substr(lineBegins, i - lineBegins);
      if (!textEnded && !sameLineEnd && lineBeganSpanning && (!spanning || at == kQuoteSeen)) {
        // The value the line began in closed on it: how?
        std::size_t q = scanFrom - lineBegins;
        while (q < line.size() && !(line[q] == '"' && (q + 1 == line.size() || line[q + 1] != '"')))
          q += line[q] == '"' ? 2 : 1;
        if (q < line.size()) {
          if (q > 0 && line[q - 1] == separator) {
            if (!innerLines) {
              strayOpening();
              return r;
            }
            const std::size_t doubled = doubledClose(scanFrom, lineBegins + q, false);
            if (doubled != std::string::npos) {
              r.stray = doubled;
              r.inside = true;
              return r;
            }
            if (openedAtEmptyValue()) {
              plain();
              return r;
            }
          } else if (q + 1 < line.size() && line[q + 1] != separator) {
            std::size_t before = lineBegins;
            if (before > 0 && exportBytes[before - 1] == '\n') --before;
            if (before > 0 && exportBytes[before - 1] == '\r') --before;
            const bool afterQuote = before > 0 && exportBytes[before - 1] == '"';
            if (q == 0 && !innerLines && afterQuote && SeparatorsOf(line, separator) >= fewest) {
              strayOpening();
              return r;
            }
            if (contactLinesKnown) {
              r.stray = lineBegins + q;
              r.inside = true;
              return r;
            }
          }
        }
      }
      if (at == kQuoted) {
        if (!textEnded && !sameLineEnd) {
          if (!spanning) {
            openedLineOut = lineOut;
            spanOpened = opened;
            innerLines = false;
          } else if (SeparatorsOf(line, separator) >= fewest) {
            std::size_t doubled = std::string::npos;
            if (innerLines) {
              doubled = doubledClose(previousFrom, previousEnd, false);
              if (doubled == std::string::npos) doubled = doubledClose(scanFrom, i, true);
            }
            if (doubled != std::string::npos) {
              r.stray = doubled;
              r.inside = true;
              return r;
            }
            strayOpening();
            return r;
          } else {
            innerLines = true;
          }
        }
        if (!sameLineEnd) {
          previousFrom = scanFrom;
          previousEnd = i;
        }
        spanning = true;
        lineBegins = scanFrom = i + 1;
        lineOut = out.size();
        lineBeganSpanning = true;
        continue;  // dropped
      }
      if (at == kQuoteSeen) closes(i, true);
      if (closeAfterSeparator != std::string::npos && !lineBeganSpanning && !lineHadStray &&
          !textEnded) {
        // At the line's end, the first line after it that is not blank tells.
        if (!closeAtEnd || nextLineIsText(i, c, false, std::string())) {
          stray(closeAfterSeparator, lineOut);
          return r;
        }
      }
      // A line that ends in an empty quoted value right after a separator,
      // where the next line that is not blank holds fewer separators than a
      // contact line: a quote was typed before the opening quote of a note
      // that begins with a line break. The second quote is read as an
      // ordinary character inside the value. Its line is taken back from
      // the file layer's buffer: where it crossed a block, it was not.
      if (at == kQuoteSeen && contactLinesKnown && !lineBeganSpanning && !lineHadStray &&
          !textEnded && opened > lineBegins && opened + 2 == i && exportBytes[opened - 1] == separator &&
          !plains.count(opened) && nextLineIsText(i, c, true, line)) {
        r.stray = i - 1;
        r.inside = true;
        r.strayLineCrossesABlock = lineOut / kBlock != out.size() / kBlock;
        return r;
      }
      closeAfterSeparator = std::string::npos;
      lineHadStray = false;
      out += c;
      endLine();
      // An LF right after a CR ends the same line.
      if (c == '\r' && i + 1 < exportBytes.size() && exportBytes[i + 1] == '\n') out += exportBytes[++i];
      spanning = lineBeganSpanning = false;
      lineBegins = scanFrom = i + 1;
      lineOut = out.size();
      continue;
    }
    lineHasText = true;
    switch (at) {
      case kStart:
        if (c == '"' && strays.count(i)) {
          std::size_t end = i;
          while (end < exportBytes.size() && exportBytes[end] != separator &&
                 exportBytes[end] != '\r' && exportBytes[end] != '\n')
            ++end;
          const std::string bare = exportBytes.substr(i, end - i);
          value += bare;
          out += '"';
          for (char b : bare) out += b == '"' ? std::string("\"\"") : std::string(1, b);
          out += '"';
          i = end - 1;
          at = kBare;
          lineHadStray = true;
          lineBeganSpanning = false;  // the value it began in closed before
          continue;
        }
        if (c == '"') {
          at = kQuoted;
          opened = i;
        } else if (c == separator) {
          endValue();
        } else {
          value += c;
          at = kBare;
        }
        break;
      case kQuoted:
        if (c == '"' && insides.count(i)) {
          value += c;
          out += "\"\"";
          scanFrom = i + 1;
          continue;
        }
        if (c == '"')
          at = kQuoteSeen;
        else
          value += c;
        break;
      case kQuoteSeen:
        if (c == '"') {
          value += c;
          at = kQuoted;
        } else if (c == separator) {
          endValue();
          at = kStart;
          spanning = false;
        } else {
          closes(i, false);
          value += c;
          at = kBare;
          spanning = false;
        }
        break;
      case kBare:
        if (c == separator) {
          endValue();
          at = kStart;
        } else {
          value += c;
        }
        break;
    }
    out += c;
  }
  if (at == kQuoted && spanning && !textEnded && openedAtEmptyValue()) {
    plain();  // the export ends inside it
    return r;
  }
  if (lineHasText) endLine();
  return r;
}

// The reading by the rule, read again with each stray quote found an
// ordinary character. `exact` is false where a stray quote's line crossed
// the end of the file layer's buffer: the pass may then have written that
// quote as it stands.
std::string PlainCopy(const std::string& exportBytes, std::vector<std::vector<std::string>>& records,
                      char& separator, bool& exact) {
  std::set<std::size_t> strays, insides, plains;
  exact = true;
  for (;;) {
    Reading r = ReadByRule(exportBytes, strays, insides, plains, separator);
    if (r.stray == std::string::npos) {
      records = std::move(r.records);
      return r.out;
    }
    // The lines from the quote found are read again from scratch.
    insides.erase(insides.upper_bound(r.stray), insides.end());
    strays.erase(strays.upper_bound(r.stray), strays.end());
    plains.erase(plains.upper_bound(r.stray), plains.end());
    if (r.plain) {
      plains.insert(r.stray);
      continue;
    }
    if (r.inside) {
      exact = exact && !r.strayLineCrossesABlock;
      insides.insert(r.stray);
      continue;
    }
    exact = exact && !r.strayLineCrossesABlock;
    strays.insert(r.stray);
  }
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
  std::vector<std::vector<std::string>> records;
  char separator = ',';
  bool exact = true;
  if (utf16) {
    Require(scratch.compare(0, 3, "\xEF\xBB\xBF") == 0);
  } else {
    const std::string model = PlainCopy(exportBytes, records, separator, exact);
    Require(!exact || scratch == model);
  }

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

  // Each contact line, before the text's end, is one record of the plain
  // reading.
  if (utf16 || !exact || scratch.find('\x1a') != std::string::npos || read.empty()) return 0;
  Require(read.size() - 1 == records.size());
  for (std::size_t i = 1; i < read.size(); ++i) {
    std::vector<std::string> values;
    linevalues::ReadValues(read[i], separator, [&](std::size_t, const linevalues::Value& value) {
      values.push_back(value.Text());
    });
    Require(i - 1 < records.size());
    Require(values == records[i - 1]);
  }
  return 0;
}
