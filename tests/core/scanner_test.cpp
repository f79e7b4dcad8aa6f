// The line scanner: which slot each value of a contact line lands in, and
// what is left of the line afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "export/contact.h"
#include "export/scanner.h"

namespace {

using Slots = std::map<int, std::string>;

// A line of Outlook 98's own export: values separated by commas, with or
// without the directory server column.
bool ScanContactLine(std::string& line, fieldtyp& record, bool dirServer) {
  return ScanContactLine(line, record, ExportLayout::Outlook98(dirServer));
}

// Scans the line into an emptied record; `line` is left as the scanner left it.
fieldtyp Scan(std::string& line, bool dirServer) {
  fieldtyp record;
  EmptyRecord(record);
  ScanContactLine(line, record, dirServer);
  return record;
}

// Every slot of the record: the listed ones hold their text, all others are empty.
void ExpectSlots(const fieldtyp& record, const Slots& expected) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto it = expected.find(slot);
    EXPECT_EQ(record[slot], it == expected.end() ? "" : it->second) << "slot " << slot;
  }
}

struct LineCase {
  const char* name;
  std::string line;
  Slots slots;
  std::string rest;  // what the scanner hands back
  bool damaged = false;  // a quote closed a value early, or one is still open
};

void RunCases(const std::vector<LineCase>& cases, bool dirServer) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = c.line;
    fieldtyp record;
    EmptyRecord(record);
    EXPECT_EQ(ScanContactLine(line, record, dirServer), c.damaged);
    ExpectSlots(record, c.slots);
    EXPECT_EQ(line, c.rest);
  }
}

TEST(Scanner, WellFormedLines) {
  RunCases({
      {"values, a comma inside one, an empty one", R"("x","y,z","","w")",
       {{0, "x"}, {1, "y,z"}, {3, "w"}}, ""},
      {"two commas in a row keep later values in place", R"("a",,"b")",
       {{0, "a"}, {2, "b"}}, ""},
      {"an address with commas fills one slot", R"("Ann","1, Main Road, Leeds","UK")",
       {{0, "Ann"}, {1, "1, Main Road, Leeds"}, {2, "UK"}}, ""},
      {"an empty first value", R"("","Ann","Lee")", {{1, "Ann"}, {2, "Lee"}}, ""},
      {"spaces inside quotes are kept", R"(" Dr. ","Ann  ")", {{0, " Dr. "}, {1, "Ann  "}}, ""},
      {"a line of one empty value", R"("")", {}, ""},
      {"an empty line", "", {}, ""},
  }, false);
}

TEST(Scanner, DoubledQuotesStandForOneQuote) {
  RunCases({
      {"inside a value, before a bare one", R"("p""q","r",s,"t")",
       {{0, "p\"q"}, {1, "r"}, {2, "s"}, {3, "t"}}, ""},
      {"at the start of a value", R"("""Bob"" Smith","x")",
       {{0, "\"Bob\" Smith"}, {1, "x"}}, ""},
      {"at the end of a value", R"("a","5""","b")",
       {{0, "a"}, {1, "5\""}, {2, "b"}}, ""},
      {"a value that is one quote", R"("a","""","b")",
       {{0, "a"}, {1, "\""}, {2, "b"}}, ""},
      {"several in one value", R"("a","say ""hi"", ""bye""","b")",
       {{0, "a"}, {1, "say \"hi\", \"bye\""}, {2, "b"}}, ""},
      {"an empty value, then later values", R"("a","","c","d")",
       {{0, "a"}, {2, "c"}, {3, "d"}}, ""},
      {"an empty value last", R"("a","b","")", {{0, "a"}, {1, "b"}}, ""},
      {"text after an empty value's closing quote is its value", R"("a",""x,"b")",
       {{0, "a"}, {1, "x"}, {2, "b"}}, "", true},
  }, false);
}

// Values without quotes, as spreadsheets save them: read whole.
TEST(Scanner, BareValues) {
  RunCases({
      {"between quoted ones", R"("a",b,"c")", {{0, "a"}, {1, "b"}, {2, "c"}}, ""},
      {"a bare first value", R"(ab,"c")", {{0, "ab"}, {1, "c"}}, ""},
      {"a whole line of them, blanks kept", "Dr.,Ann ,, Lee,x y",
       {{0, "Dr."}, {1, "Ann "}, {3, " Lee"}, {4, "x y"}}, ""},
      {"a line that begins with the separator", R"(,"Ann","Lee")", {{1, "Ann"}, {2, "Lee"}}, ""},
      {"a line of separators", ",,,", {}, ""},
      {"a quote inside a bare value is an ordinary byte", R"("a",b"c,"d")",
       {{0, "a"}, {1, "b\"c"}, {2, "d"}}, ""},
      {"quotes inside a bare first value", R"(O"Lee","d")", {{0, "O\"Lee\""}, {1, "d"}}, ""},
      {"an odd count of them", R"(Ann,12" Pipes,x)", {{0, "Ann"}, {1, "12\" Pipes"}, {2, "x"}},
       ""},
      {"a blank before a quote makes the value bare", R"("a", "b","c")",
       {{0, "a"}, {1, " \"b\""}, {2, "c"}}, ""},
  }, false);
}

// Quotes out of place, read as a spreadsheet reads them: every value is
// read, and the line is told damaged.
TEST(Scanner, QuotesOutOfPlace) {
  RunCases({
      {"text after a closing quote joins the value", R"("a"x,"b")", {{0, "ax"}, {1, "b"}}, "",
       true},
      {"a quote inside a quoted value closes it", R"("Ac"me","x")", {{0, "Acme\""}, {1, "x"}},
       "", true},
      {"a missing closing quote on the last value", R"("a","b","c)",
       {{0, "a"}, {1, "b"}, {2, "c"}}, "", true},
      {"a missing closing quote on the first value", R"("abc,d)", {{0, "abc,d"}}, "", true},
      {"a missing closing quote after doubled quotes", R"("a","b""c)", {{0, "a"}, {1, "b\"c"}},
       "", true},
      {"only doubled quotes before the end", R"("a","""""x)", {{0, "a"}, {1, "\"\"x"}}, "",
       true},
      {"later values keep their slots", R"("a","b"c"d","e","f")",
       {{0, "a"}, {1, "bc\"d\""}, {2, "e"}, {3, "f"}}, "", true},
  }, false);
}

// A line of the export's own form: the values quoted, separated by commas.
std::string ExportLine(const std::vector<std::string>& values) {
  std::string line;
  for (const std::string& v : values) {
    if (!line.empty()) line += ',';
    line += '"' + v + '"';
  }
  return line;
}

std::vector<std::string> Values(int count) {
  std::vector<std::string> values;
  for (int i = 0; i < count; ++i) values.push_back("value " + std::to_string(i) + ", col");
  return values;
}

TEST(Scanner, OptionalDirectoryServerColumn) {
  // Without the column: values 0-54 in slots 0-54, slot 55 empty, values
  // 55-74 in slots 56-75.
  std::vector<std::string> plain = Values(75);
  std::string line = ExportLine(plain);
  fieldtyp without = Scan(line, false);
  Slots expected;
  for (int i = 0; i < 75; ++i) expected[i < 55 ? i : i + 1] = plain[i];
  ExpectSlots(without, expected);
  EXPECT_EQ(line, "");

  // The same contact with the column after value 54: every value in its slot.
  std::vector<std::string> withColumn = plain;
  withColumn.insert(withColumn.begin() + 55, "ldap.example.com");
  line = ExportLine(withColumn);
  fieldtyp with = Scan(line, true);
  expected.clear();
  for (int i = 0; i < 76; ++i) expected[i] = withColumn[i];
  ExpectSlots(with, expected);
  EXPECT_EQ(line, "");

  for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 30, 31, 37, 40, 56, 73, 74})
    EXPECT_EQ(with[slot], without[slot]) << "slot " << slot << " read by the writer";
}

TEST(Scanner, ExtraValuesAreHandedBack) {
  for (bool dirServer : {false, true}) {
    SCOPED_TRACE(dirServer ? "with the directory server column" : "without it");
    int read = dirServer ? 76 : 75;
    std::vector<std::string> values = Values(read + 3);
    std::string line = ExportLine(values);
    fieldtyp record = Scan(line, dirServer);
    EXPECT_EQ(record[75], values[dirServer ? 75 : 74]);
    for (int slot = 76; slot < kSlotCount; ++slot) EXPECT_EQ(record[slot], "") << "slot " << slot;
    std::vector<std::string> extra(values.begin() + read, values.end());
    EXPECT_EQ(line, "," + ExportLine(extra));
  }
}

TEST(Scanner, LeavesSlotsWithoutAValueUntouched) {
  fieldtyp record;
  for (std::string& slot : record) slot = "old";
  std::string line = R"("a","",,"d")";
  ScanContactLine(line, record, false);
  EXPECT_EQ(record[0], "a");
  EXPECT_EQ(record[1], "old") << "empty value";
  EXPECT_EQ(record[2], "old") << "no value between two commas";
  EXPECT_EQ(record[3], "d");
  EXPECT_EQ(record[4], "old") << "no value";
  EXPECT_EQ(record[55], "old") << "the directory server slot, column absent";
  EXPECT_EQ(record[80], "old");
}

}  // namespace
