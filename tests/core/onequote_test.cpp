// One double quote typed in the wrong place, through the copy pass and the
// import loop: at the start of a bare value, inside a value, before a
// closing quote, and in the header; in the first, a middle and the last
// contact; in an export as Outlook writes it (every value quoted) and as a
// spreadsheet saves it again (quotes only where a value needs them). A
// user who mistypes one quote loses at most the contact on that line, and
// the box says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <tuple>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "conversion/lossreport.h"
#include "tests/core/readthrough.h"

namespace {

// The export's columns.
enum Column { kFirst, kLast, kCompany, kEmail, kPhone, kNotes, kColumns };
const char* const kHeader[kColumns] = {"First Name",     "Last Name",      "Company",
                                       "E-mail Address", "Business Phone", "Notes"};
using Values = std::map<int, std::string>;

// Five contacts, one line each but Bob's, whose note takes three: the
// header is line 1, Ann line 2, Bob lines 3 to 5, Cy 6, Di 7 and Ed 8.
std::vector<Values> Contacts() {
  return {
      {{kFirst, "Ann"}, {kLast, "Lee"}, {kCompany, "Acme"}, {kEmail, "ann@example.com"},
       {kPhone, "555-0101"}},
      {{kFirst, "Bob"}, {kLast, "Ray"}, {kCompany, "Ray, Inc"}, {kEmail, "bob@example.com"},
       {kPhone, "555-0102"}, {kNotes, "met in Rome\r\nsecond line\r\nthird line"}},
      {{kFirst, "Cy"}, {kLast, "Young"}, {kCompany, "Young & Sons"}, {kEmail, "cy@example.com"},
       {kPhone, "555-0103"}},
      {{kFirst, "Di"}, {kLast, "Hart"}, {kCompany, "Rods"}, {kEmail, "di@example.com"},
       {kPhone, "555-0104"}, {kNotes, "prefers \"tea\""}},
      {{kFirst, "Ed"}, {kLast, "Cole"}, {kCompany, "Co"}, {kEmail, "ed@example.com"},
       {kPhone, "555-0105"}},
  };
}

enum class Quotes { kEvery, kWhereNeeded };

std::string Written(const std::string& value, Quotes quotes) {
  if (quotes == Quotes::kWhereNeeded && value.find_first_of(",\"\r\n") == std::string::npos)
    return value;
  std::string text = "\"";
  for (char c : value) text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return text + "\"";
}

std::string Export(Quotes quotes, const std::vector<Values>& contacts = Contacts()) {
  std::string bytes;
  for (int c = 0; c < kColumns; ++c) bytes += (c ? "," : "") + Written(kHeader[c], quotes);
  bytes += "\r\n";
  for (const Values& contact : contacts) {
    for (int c = 0; c < kColumns; ++c) {
      const auto it = contact.find(c);
      bytes += (c ? "," : "") + Written(it == contact.end() ? "" : it->second, quotes);
    }
    bytes += "\r\n";
  }
  return bytes;
}

// What an entry holds: its display name, address and named fields.
struct Entry {
  std::string display, email;
  std::map<std::string, std::string> fields;  // the fields that are not empty
  bool operator==(const Entry& o) const {
    return display == o.display && email == o.email && fields == o.fields;
  }
  bool operator!=(const Entry& o) const { return !(*this == o); }
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << testing::PrintToString(e.display) << ", " << testing::PrintToString(e.email);
  for (const auto& f : e.fields) *os << ", " << f.first << "=" << testing::PrintToString(f.second);
  *os << "}";
}

struct Reading {
  std::vector<Entry> entries;
  std::string report;
};

// The export at `exportPath`, read where it is.
Reading ReadAt(const std::string& exportPath) {
  Reading reading;
  reading.report = ReadThrough(exportPath, [&](const fieldtyp& r) {
    Entry entry{DisplayName(r), r[kEmailSlot], {}};
    for (const FieldMapRow& row : kFieldMap)
      if (!r[row.slot].empty())
        entry.fields[std::string(row.name, row.name + row.nameLength)] = r[row.slot];
    reading.entries.push_back(entry);
  });
  return reading;
}

Reading Read(const std::string& bytes) {
  const std::string exportPath = TestFile("export.csv");
  std::ofstream(exportPath, std::ios::binary) << bytes;
  return ReadAt(exportPath);
}

// The box's sentences for one line.
std::string OutOfPlace(int line) {
  return "Line " + std::to_string(line) +
         " had quotes out of place; its values were read as a spreadsheet reads them.";
}
std::string StrayQuote(int line) {
  return "Line " + std::to_string(line) +
         " has a stray double quote; it was read as an ordinary character.";
}

struct Row {
  const char* name;
  Quotes quotes;
  std::string from, to;  // the one place of `from` in the export becomes `to`
  std::set<int> differ;  // the contacts (from 0) whose entries differ
  // Where it is fixed how they differ: the values that change in each.
  Values changes;
  std::string report;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    // A spreadsheet's re-save: most values bare.
    {"ReSave_StartOfABareValue_First", Quotes::kWhereNeeded, "\r\nAnn,", "\r\n\"Ann,", {0},
     {{kFirst, "\"Ann"}}, StrayQuote(2)},
    {"ReSave_StartOfABareValue_Middle", Quotes::kWhereNeeded, "\r\nCy,", "\r\n\"Cy,", {2},
     {{kFirst, "\"Cy"}}, StrayQuote(6)},
    // Open to the export's end over its last line break alone: the line is
    // read as a spreadsheet reads it, everything after the quote one value.
    {"ReSave_StartOfABareValue_Last", Quotes::kWhereNeeded, "\r\nEd,", "\r\n\"Ed,", {4},
     {{kFirst, "Ed,Cole,Co,ed@example.com,555-0105,"}, {kLast, ""}, {kCompany, ""},
      {kEmail, ""}, {kPhone, ""}},
     OutOfPlace(8)},
    {"ReSave_InsideABareValue_First", Quotes::kWhereNeeded, ",Acme,", ",Ac\"me,", {0},
     {{kCompany, "Ac\"me"}}, ""},
    {"ReSave_InsideABareValue_Middle", Quotes::kWhereNeeded, ",Young & Sons,",
     ",Young \"& Sons,", {2}, {{kCompany, "Young \"& Sons"}}, ""},
    {"ReSave_InsideABareValue_Last", Quotes::kWhereNeeded, ",555-0105,", ",555-\"0105,", {4},
     {{kPhone, "555-\"0105"}}, ""},
    {"ReSave_InsideAQuotedValue", Quotes::kWhereNeeded, "\"Ray, Inc\"", "\"Ray, \"Inc\"", {1},
     {{kCompany, "Ray, Inc\""}}, OutOfPlace(3)},
    {"ReSave_BeforeAClosingQuote", Quotes::kWhereNeeded, "\"Ray, Inc\"", "\"Ray, Inc\"\"", {1},
     {}, StrayQuote(3)},

    // As Outlook writes it: every value quoted.
    {"Quoted_StartOfAValue_First", Quotes::kEvery, "\"Ann\"", "\"\"Ann\"", {0},
     {{kFirst, "Ann\""}}, OutOfPlace(2)},
    {"Quoted_StartOfAValue_Middle", Quotes::kEvery, "\"Cy\"", "\"\"Cy\"", {2},
     {{kFirst, "Cy\""}}, OutOfPlace(6)},
    {"Quoted_StartOfAValue_Last", Quotes::kEvery, "\"Ed\"", "\"\"Ed\"", {4},
     {{kFirst, "Ed\""}}, OutOfPlace(8)},
    {"Quoted_InsideAValue_First", Quotes::kEvery, "\"Acme\"", "\"Ac\"me\"", {0},
     {{kCompany, "Acme\""}}, OutOfPlace(2)},
    {"Quoted_InsideAValue_Middle", Quotes::kEvery, "\"Young & Sons\"", "\"Young \"& Sons\"",
     {2}, {{kCompany, "Young & Sons\""}}, OutOfPlace(6)},
    {"Quoted_InsideAValue_Last", Quotes::kEvery, "\"555-0105\"", "\"555-\"0105\"", {4},
     {{kPhone, "555-0105\""}}, OutOfPlace(8)},
    // On an inner line of a note: the note stays one damaged value (the
    // program posts no note).
    {"Quoted_InsideANotesInnerLine", Quotes::kEvery, "\r\nsecond line", "\r\nsec\"ond line", {},
     {}, StrayQuote(4)},
    {"Quoted_BeforeAClosingQuote_First", Quotes::kEvery, "\"Ann\"", "\"Ann\"\"", {0},
     {{kFirst, "\"Ann\"\""}}, StrayQuote(2)},
    {"Quoted_BeforeAClosingQuote_Middle", Quotes::kEvery, "\"Cy\"", "\"Cy\"\"", {2},
     {{kFirst, "\"Cy\"\""}}, StrayQuote(6)},
    {"Quoted_BeforeAClosingQuote_Last", Quotes::kEvery, "\"Ed\"", "\"Ed\"\"", {4},
     {{kFirst, "\"Ed\"\""}}, StrayQuote(8)},
    // The line's last value: the quote doubles the closing one, and the value
    // goes on over the line break, to close at the start of Ed's line, a
    // contact line: its opening quote was stray. Di's note is not posted.
    {"Quoted_BeforeTheClosingQuoteOfALine", Quotes::kEvery, "\"\"tea\"\"\"\r\n",
     "\"\"tea\"\"\"\"\r\n", {}, {}, StrayQuote(7)},

    // The header is one line, and no column's name holds a quote: one typed
    // into a name, or before or after one, costs nothing.
    {"ReSave_InsideAHeaderName", Quotes::kWhereNeeded, "Last Name,", "Last Na\"me,", {}, {},
     ""},
    {"ReSave_StartOfAHeaderName", Quotes::kWhereNeeded, "Last Name,", "\"Last Name,", {}, {},
     ""},
    {"Quoted_InsideAHeaderName", Quotes::kEvery, "\"Last Name\"", "\"Last \"Name\"", {}, {},
     ""},
    {"Quoted_BeforeTheClosingQuoteOfAHeaderName", Quotes::kEvery, "\"Last Name\"",
     "\"Last Name\"\"", {}, {}, ""},
};

class OneStrayQuote : public testing::TestWithParam<Row> {};

TEST_P(OneStrayQuote, CostsAtMostItsOwnContactAndIsTold) {
  const Row& row = GetParam();
  const std::string sound = Export(row.quotes);
  const std::size_t at = sound.find(row.from);
  ASSERT_NE(at, std::string::npos) << row.from;
  ASSERT_EQ(sound.find(row.from, at + 1), std::string::npos) << row.from << " is not one place";
  const std::string damaged = std::string(sound).replace(at, row.from.size(), row.to);

  const Reading want = Read(sound);
  ASSERT_EQ(want.entries.size(), Contacts().size());
  ASSERT_EQ(want.report, "");
  const Reading got = Read(damaged);
  ASSERT_EQ(got.entries.size(), want.entries.size()) << testing::PrintToString(got.entries);
  std::set<int> differ;
  for (std::size_t i = 0; i < got.entries.size(); ++i)
    if (got.entries[i] != want.entries[i]) differ.insert(static_cast<int>(i));
  EXPECT_EQ(differ, row.differ) << testing::PrintToString(got.entries);
  if (!row.changes.empty()) {
    // As a well-formed export with those values changed is read.
    std::vector<Values> contacts = Contacts();
    for (int i : row.differ)
      for (const auto& v : row.changes) contacts[static_cast<std::size_t>(i)][v.first] = v.second;
    const Reading changed = Read(Export(Quotes::kEvery, contacts));
    for (int i : row.differ) {
      SCOPED_TRACE("contact " + std::to_string(i + 1));
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_EQ(got.entries[k], changed.entries.at(k));
    }
  }
  EXPECT_EQ(got.report, row.report);
}

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, OneStrayQuote, testing::ValuesIn(kRows), RowName);

// The real exports as they are: their multi-line values (notes, streets)
// hold text on their inner lines, so none is read again, and their lines
// are those of a plain reading of the quote rule.
TEST(OneStrayQuote, NoValueOfTheRealExportsIsReadAgain) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(CARDFERRY_REAL_EXPORTS, error)) GTEST_SKIP() << "no " CARDFERRY_REAL_EXPORTS;
  int exports = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(CARDFERRY_REAL_EXPORTS)) {
    if (file.path().extension() != ".csv") continue;
    SCOPED_TRACE(file.path().filename().string());
    ++exports;
    const Reading reading = ReadAt(file.path().string());
    EXPECT_EQ(reading.report.find("stray double quote"), std::string::npos) << reading.report;
  }
  EXPECT_GE(exports, 13);
}

// The real exports, each with one quote typed into it, read from a copy:
// inside the second line of the first value of several lines (a street or
// a note), before the first value of the middle contact line, and before
// the opening quote of the first value that begins with a line break (a
// note), where the export has one. The copy
// posts as many entries as the export, all but at most one the same, and
// the box names the line of the quote.
TEST(OneStrayQuote, TypedIntoARealExportCostsAtMostItsContact) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(CARDFERRY_REAL_EXPORTS, error)) GTEST_SKIP() << "no " CARDFERRY_REAL_EXPORTS;
  auto sorted = [](std::vector<Entry> entries) {
    auto key = [](const Entry& e) { return std::tie(e.display, e.email, e.fields); };
    std::sort(entries.begin(), entries.end(),
              [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
    return entries;
  };
  int tried = 0;
  for (const fs::directory_entry& file : fs::directory_iterator(CARDFERRY_REAL_EXPORTS)) {
    if (file.path().extension() != ".csv") continue;
    SCOPED_TRACE(file.path().filename().string());
    const Reading sound = ReadAt(file.path().string());
    if (!sound.report.empty()) continue;  // damaged as it is
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char separator = bytes.find(',') < bytes.find_first_of("\r\n") ? ',' : ';';
    // The starts of the contact lines, and the second line of the first
    // value of several lines, read by quote parity (a sound export's
    // doubled quotes come in pairs).
    std::vector<std::size_t> lines;
    std::size_t secondLine = std::string::npos, lineBreakFirst = std::string::npos;
    bool quoted = false, header = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '"' && !header) {
        quoted = !quoted;
        if (quoted && lineBreakFirst == std::string::npos && bytes[i - 1] == separator &&
            i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n'))
          lineBreakFirst = i;
      }
      if (c != '\r' && c != '\n') continue;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      if (quoted && secondLine == std::string::npos) secondLine = i + 1;
      if (!quoted && i + 1 < bytes.size() && bytes[i + 1] != '\r' && bytes[i + 1] != '\n')
        lines.push_back(i + 1);
      header = false;
    }
    std::vector<std::size_t> places = {lines[lines.size() / 2]};
    auto ordinary = [&](std::size_t i) {
      return i < bytes.size() && bytes[i] != '"' && bytes[i] != separator && bytes[i] != '\r' &&
             bytes[i] != '\n';
    };
    if (secondLine != std::string::npos && ordinary(secondLine) && ordinary(secondLine + 1))
      places.push_back(secondLine + 1);
    if (lineBreakFirst != std::string::npos) places.push_back(lineBreakFirst);
    for (std::size_t at : places) {
      std::size_t line = 1;
      for (std::size_t i = 0; i < at; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n')) ++line;
      SCOPED_TRACE("a quote typed on line " + std::to_string(line));
      ++tried;
      const Reading got = Read(std::string(bytes).insert(at, 1, '"'));
      ASSERT_EQ(got.entries.size(), sound.entries.size()) << got.report;
      const std::vector<Entry> before = sorted(sound.entries), after = sorted(got.entries);
      std::vector<Entry> lost;
      std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                          std::back_inserter(lost), [&](const Entry& a, const Entry& b) {
                            return std::tie(a.display, a.email, a.fields) <
                                   std::tie(b.display, b.email, b.fields);
                          });
      EXPECT_LE(lost.size(), 1u) << testing::PrintToString(lost);
      EXPECT_NE(got.report.find("Line " + std::to_string(line) + " "), std::string::npos)
          << got.report;
    }
  }
  EXPECT_GE(tried, 13);
}

}  // namespace
