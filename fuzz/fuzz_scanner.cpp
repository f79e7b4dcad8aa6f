// The line scanner on arbitrary lines. The first input byte chooses: its low
// bit the directory server flag, the next two the separator (comma, tab,
// semicolon), and bit 3 whether the rest begins with a header line, up to
// its first LF, from which the layout is taken. The rest is the line.
//
// Checks: every filled slot comes from the line (with every quote doubled it
// occurs there, or it is the line's text run together); what is handed back
// is a suffix of the line; slots 76 to 81 (the e-mail block's own) are
// filled only from a header's layout, 82 to 86 never, and slot 55 only with
// the flag. With any layout, the header's as well as Outlook 98's,
// the result and whether the line is damaged equal those of a plain
// character-by-character CSV reading, each value in the slot of its column;
// and with Outlook 98's layout a line whose values are all quoted and well
// formed, read with commas, gives exactly the slots of the plain scanner
// that knew only quoted values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sanitizer/common_interface_defs.h>

#include "export/columns.h"
#include "export/contact.h"
#include "export/layout.h"
#include "export/scanner.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// The scanner that knew only quoted values, separated by commas.
//
// One value after its opening quote: up to the first quote not followed by
// another, a doubled quote standing for one. False when there is no such
// quote; the text is then left as it is.
bool QuotedValue(std::string& text, std::string& slot) {
  std::string value;
  std::size_t i = 0;
  for (;;) {
    if (i >= text.size()) return false;
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        value += '"';
        i += 2;
        continue;
      }
      break;
    }
    value += text[i++];
  }
  if (!value.empty()) slot = value;
  text.erase(0, i + 1);
  return true;
}

void QuotedScan(std::string& text, fieldtyp& record, bool dirServer) {
  if (!text.empty()) text.erase(0, 1);
  if (!QuotedValue(text, record[0])) return;
  for (int slot = 1; slot <= 75; ++slot) {
    if (slot == 55 && !dirServer) continue;
    if (!text.empty() && text[0] == ',') text.erase(0, 1);
    if (text.empty() || text[0] != '"') continue;
    text.erase(0, 1);
    if (!QuotedValue(text, record[slot])) return;
  }
}

// A plain CSV reading of at most `most` values, one byte at a time, as a
// spreadsheet reads a line. A value that begins with a quote runs to a
// quote not followed by another (a doubled quote standing for one), and the
// text after that quote up to the separator joins it as it stands; with no
// such quote it runs to the line's end. Any other value runs to the
// separator or the end, its quotes ordinary bytes. `consumed` is how far it
// read.
struct PlainValue {
  std::string text;
  bool quoted;
  bool damaged;  // closed before its end, or never closed
};

std::vector<PlainValue> PlainCsv(const std::string& line, char sep, std::size_t most,
                                 std::size_t& consumed) {
  std::vector<PlainValue> values;
  consumed = 0;
  std::size_t i = 0;
  while (!line.empty() && values.size() < most) {
    PlainValue value{"", false, false};
    std::size_t j = i;
    if (i < line.size() && line[i] == '"') {
      value.quoted = true;
      value.damaged = true;  // until it closes well
      for (j = i + 1; j < line.size(); ++j) {
        if (line[j] != '"') {
          value.text += line[j];
        } else if (j + 1 < line.size() && line[j + 1] == '"') {
          value.text += '"';
          ++j;
        } else {
          ++j;
          value.damaged = j < line.size() && line[j] != sep;
          break;
        }
      }
    }
    for (; j < line.size() && line[j] != sep; ++j) value.text += line[j];
    values.push_back(value);
    consumed = j;
    if (j == line.size()) break;
    i = j + 1;
  }
  return values;
}

std::string WithoutQuotes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

std::string Doubled(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

// Scans with ASan guarding the text right after its closing NUL. A long
// copy of the line has a heap block of exactly its size and the NUL; a short
// one keeps its text inside the string object, whose spare bytes after the
// NUL are poisoned for the scan.
bool GuardedScan(std::string& line, fieldtyp& record, const ExportLayout& layout) {
  const char* text = line.data();
  const char* storageEnd = text + line.capacity() + 1;
  const char* used = text + line.size() + 1;
  __sanitizer_annotate_contiguous_container(text, storageEnd, storageEnd, used);
  const bool damaged = ScanContactLine(line, record, layout);
  Require(line.data() == text);  // the scan only ever shortens the line
  __sanitizer_annotate_contiguous_container(text, storageEnd, used, storageEnd);
  return damaged;
}

void Fill(fieldtyp& record) {
  for (std::string& slot : record) slot = "\x01old";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool dirServer = data[0] & 1;
  const char separators[] = {',', '\t', ';', ','};
  const char separator = separators[(data[0] >> 1) & 3];
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  ExportLayout layout = ExportLayout::Outlook98(dirServer, separator);
  const bool fromHeader = data[0] & 8;
  if (fromHeader) {
    const std::size_t lf = line.find('\n');
    const std::string header = line.substr(0, lf);
    line = lf == std::string::npos ? "" : line.substr(lf + 1);
    layout = ExportLayout::OfHeader(header, dirServer);
    layout.LookAt(line);
    layout.Settle();
  }

  std::string rest = line;
  fieldtyp record;
  GuardedScan(rest, record, layout);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    if (value.empty()) continue;
    Require(layout.ColumnOf(slot) >= 0);
    Require(slot <= slots::kLastScanned || (fromHeader && slot <= slots::kEmail3Type));
    Require(slot != 55 || dirServer || layout.ReadsByNames());
    Require(line.find(value) != std::string::npos ||
            line.find(Doubled(value)) != std::string::npos ||
            WithoutQuotes(line).find(WithoutQuotes(value)) != std::string::npos);
  }
  Require(rest.size() <= line.size());
  Require(line.compare(line.size() - rest.size(), rest.size(), rest) == 0);

  // Against the plain CSV reading, each value in the slot of its column,
  // slots without a value keeping theirs; read by names, a bare value
  // without the spaces at its ends.
  fieldtyp got, expected;
  Fill(got);
  Fill(expected);
  std::string gotRest = line;
  const bool damaged = GuardedScan(gotRest, got, layout);
  std::size_t consumed = 0;
  const std::vector<PlainValue> values = PlainCsv(line, layout.Separator(), layout.ColumnsRead(), consumed);
  bool allQuoted = line.empty() || line[0] == '"';
  bool anyDamaged = false;
  for (std::size_t column = 0; column < values.size(); ++column) {
    std::string text = values[column].text;
    if (layout.ReadsByNames() && !values[column].quoted) {
      text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
    }
    const int slot = layout.SlotOf(column);
    if (slot >= 0 && !text.empty()) expected[static_cast<std::size_t>(slot)] = text;
    allQuoted &= !values[column].damaged && (values[column].quoted || values[column].text.empty());
    anyDamaged |= values[column].damaged;
  }
  Require(got == expected);
  Require(damaged == anyDamaged);
  Require(gotRest == line.substr(consumed));
  if (fromHeader) return 0;

  // A line of well-formed quoted values gives the slots it always gave.
  if (separator == ',' && allQuoted) {
    fieldtyp quoted;
    Fill(quoted);
    std::string quotedRest = line;
    QuotedScan(quotedRest, quoted, dirServer);
    Require(got == quoted);
    Require(gotRest == quotedRest);
  }
  return 0;
}
