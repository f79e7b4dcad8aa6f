// The line scanner on arbitrary lines. The first input byte's low bit is the
// directory server flag; the rest is the line.
//
// Checks: every filled slot comes from the line (with every quote doubled it
// occurs there); slot 55 is filled only with the flag; slots 76 to 86 stay
// empty; what is handed back is a suffix of the line; and the result equals
// that of a plain character-by-character scanner written from the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sanitizer/common_interface_defs.h>

#include "export/contact.h"
#include "export/scanner.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// One value after its opening quote: up to the first quote not followed by
// another, a doubled quote standing for one. False when there is no such
// quote; the text is then left as it is.
bool PlainValue(std::string& text, std::string& slot) {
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

void PlainScan(std::string& text, fieldtyp& record, bool dirServer) {
  if (!text.empty()) text.erase(0, 1);
  bool unterminated = !PlainValue(text, record[0]);
  for (int slot = 1; slot <= 75; ++slot) {
    if (slot == 55 && !dirServer) continue;
    if (!text.empty() && text[0] == ',') text.erase(0, 1);
    if (unterminated || text.empty() || text[0] != '"') continue;
    text.erase(0, 1);
    unterminated = !PlainValue(text, record[slot]);
  }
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
void GuardedScan(std::string& line, fieldtyp& record, bool dirServer) {
  const char* text = line.data();
  const char* storageEnd = text + line.capacity() + 1;
  const char* used = text + line.size() + 1;
  __sanitizer_annotate_contiguous_container(text, storageEnd, storageEnd, used);
  ScanContactLine(line, record, dirServer);
  Require(line.data() == text);  // the scan only ever shortens the line
  __sanitizer_annotate_contiguous_container(text, storageEnd, used, storageEnd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool dirServer = data[0] & 1;
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string rest = line;
  fieldtyp record;
  GuardedScan(rest, record, dirServer);

  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    if (value.empty()) continue;
    Require(slot <= 75);
    Require(slot != 55 || dirServer);
    Require(line.find(Doubled(value)) != std::string::npos);
  }
  Require(rest.size() <= line.size());
  Require(line.compare(line.size() - rest.size(), rest.size(), rest) == 0);

  // Slots without a value keep what they held.
  fieldtyp expected, got;
  for (int slot = 0; slot < kSlotCount; ++slot) expected[slot] = got[slot] = "\x01old";
  std::string plainRest = line, gotRest = line;
  PlainScan(plainRest, expected, dirServer);
  GuardedScan(gotRest, got, dirServer);
  Require(got == expected);
  Require(gotRest == plainRest);
  return 0;
}
