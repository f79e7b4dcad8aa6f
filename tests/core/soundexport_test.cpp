// Exports with no damage, read as the import loop reads them: every one must
// read exactly as a plain reader of the quote rule reads it
// (tests/support/plainreader.h), value by value, with an empty box. Values
// that hold separators, quotes and line breaks, notes whose lines look like
// contact lines, a street that ends in a separator and an empty value at a
// line's end before a note that begins with a line break are all sound;
// none of them may be read as a stray quote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "tests/core/readthrough.h"
#include "tests/support/exportkinds.h"
#include "tests/support/plainreader.h"

namespace {

// The bytes of an export as a C string literal would write them, for a
// failure's message.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";  // a line of the message for each line of the export
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Shown(const ExpectedEntry& e) {
  std::string out = "{display \"" + Escaped(e.display) + "\", e-mail \"" + Escaped(e.email) + "\"";
  for (const auto& f : e.fields)
    if (!f.second.empty()) out += ", " + f.first + " \"" + Escaped(f.second) + "\"";
  return out + "}";
}

bool Same(const ExpectedEntry& a, const ExpectedEntry& b) {
  return a.display == b.display && a.email == b.email && a.fields == b.fields;
}

// The entry that a contact the plain reader read must become: its values by
// the names of their columns, and the display name by its rule: the title,
// a space, the first name, a space, the middle name and a space where there
// is one, the last name, and a space and the suffix where there is one.
ExpectedEntry Expected(const std::vector<std::string>& header,
                       const std::vector<std::string>& record) {
  Contact contact;
  for (std::size_t i = 0; i < record.size() && i < header.size(); ++i)
    contact.emplace(Outlook98Name(header[i]), record[i]);  // the first column of a name
  ExportShape shape;
  shape.columns = header;  // English names, the contact's texts as they stand
  ExpectedEntry entry = EntryOf(contact, shape);
  auto value = [&](const char* column) {
    auto it = contact.find(column);
    return it == contact.end() ? std::string() : it->second;
  };
  const std::string middle = value("Middle Name"), suffix = value("Suffix");
  entry.display = value("Title") + " " + value("First Name") + " " +
                  (middle.empty() ? "" : middle + " ") + value("Last Name") +
                  (suffix.empty() ? "" : " " + suffix);
  return entry;
}

// The export read by the program and by the plain reader: the same contacts,
// value by value, and an empty box. The export must be sound.
void ExpectReadAsThePlainReaderReadsIt(const std::string& bytes) {
  const plainreader::Reading plain = plainreader::Read(bytes);
  ASSERT_TRUE(plain.sound) << "not a sound export:\n" << Escaped(bytes);
  std::vector<ExpectedEntry> got;
  const std::string box =
      ReadThroughBytes(bytes, [&](const fieldtyp& r) { got.push_back(Posted(r)); });
  EXPECT_EQ(box, "") << "the export:\n" << Escaped(bytes);
  const std::size_t both = std::min(got.size(), plain.records.size());
  for (std::size_t i = 0; i < both; ++i) {
    const ExpectedEntry want = Expected(plain.header, plain.records[i]);
    if (!Same(got[i], want)) {
      ADD_FAILURE() << "contact " << i + 1 << " of " << plain.records.size()
                    << "\n  read:   " << Shown(got[i]) << "\n  wanted: " << Shown(want)
                    << "\nthe export:\n" << Escaped(bytes);
      return;  // one contact is enough to show the fault
    }
  }
  EXPECT_EQ(got.size(), plain.records.size())
      << "contacts read and contacts the export holds; the export:\n" << Escaped(bytes);
}

// ---- Random sound exports.

using Rng = std::mt19937;  // its numbers are the same with every library

std::size_t Below(Rng& rng, std::size_t n) { return static_cast<std::size_t>(rng() % n); }

// Stands for the export's separator in the values below.
constexpr char kSep = '\x01';

// Values of every shape a contact's value takes, the separator as kSep.
const char* const kValues[] = {
    "Ann", "Lee", "Acme", "555-0102", "ann@x.org", "Dr.", "1 Main", "Z\xC3\xBC" "rich",
    "R\xE9seau",
    "  Ann  ", " ", "\t", "Co ",                                   // spaces at the ends
    "Lee\x01 Ann", "Acme\x01", "\x01", "\x01lead", "a\x01\x01" "b",  // separators
    "He said \"no\"\x01 ok\x01", "12\" Pipes", "\"Best\" Co", "\"", "\"\"", "say \"hi\"",
    "\"\x01", "x\"\x01", "a\"\"\x01 b", "\"\x01\"",                  // quotes
    "Met in Rome\r\nLikes: tea\x01 coffee\x01 cake\r\nCall back",   // a note
    "12 Pipes\r\nSuite 4\x01",                                      // a street of two lines
    "1 Main\nSuite 4", "line one\rline two", "\r\nmet in Rome", "\nmet in Rome",
    "text\r\n", "\r\n", "\n\n", "\r\n\r\n-----\r\nmet\x01 in Rome",   // line breaks
    "\"\r\nBob", "end\"\r\n", "said \"\"\r\nok\"",                  // quotes beside them
    "Notes:\r\n\"Bob\"\x01\"Co\"\x01\"bob@x.org\"\x01\"\"\r\n",     // a quoted contact line
};

// A note whose inner lines each hold as many separators as a contact line
// of `columns` columns, or about half as many.
std::string ContactLikeNote(Rng& rng, std::size_t columns) {
  std::string note = "Seen at:";
  for (int line = 0, lines = 1 + static_cast<int>(Below(rng, 3)); line < lines; ++line) {
    note += Below(rng, 2) ? "\r\n" : "\n";
    const std::size_t separators = columns / (1 + Below(rng, 2));
    for (std::size_t k = 0; k < separators; ++k)
      note += std::string(Below(rng, 3) ? "" : "x") + kSep;
    note += Below(rng, 2) ? "" : "\"end\"";
  }
  return note;
}

std::string RandomValue(Rng& rng, std::size_t columns) {
  const std::size_t roll = Below(rng, 20);
  if (roll < 8) return std::string();  // most values of an export are empty
  if (roll == 8) return ContactLikeNote(rng, columns);
  return kValues[Below(rng, sizeof kValues / sizeof *kValues)];
}

bool IsEmailBlock(const std::string& column) {
  return column.compare(0, 6, "E-mail") == 0 && column != "E-mail Address";
}

// The header's names: Outlook 98's in their places for 75 to 87 columns, read
// by position; a later Outlook's 92, less a few it does not read, for more;
// and any of them in any order for fewer, read by names.
std::vector<std::string> RandomColumns(Rng& rng, std::size_t count) {
  if (count > 87) {
    std::vector<std::string> columns = LaterOutlookColumns(Below(rng, 2) == 0);
    for (std::size_t user = 1; columns.size() > count; ++user)
      columns.erase(std::find(columns.begin(), columns.end(), "User " + std::to_string(user)));
    return columns;
  }
  if (count >= 75) {
    if (count <= 76) return Outlook98Columns(count == 76);
    std::vector<std::string> columns = Outlook2000Columns(count == 87 || Below(rng, 2) == 0);
    columns.resize(count);
    return columns;
  }
  std::vector<std::string> names = LaterOutlookColumns(Below(rng, 2) == 0);
  for (std::size_t i = names.size() - 1; i > 0; --i) std::swap(names[i], names[Below(rng, i + 1)]);
  names.resize(count);
  // A header that names none of the program's columns is not read at all.
  if (std::find(names.begin(), names.end(), "First Name") == names.end() &&
      std::find(names.begin(), names.end(), "E-mail Address") == names.end())
    names[Below(rng, count)] = Below(rng, 2) ? "First Name" : "E-mail Address";
  return names;
}

struct Export {
  std::vector<std::string> columns;
  // The export's lines after the header, values with kSep: a contact's, or
  // a line without a contact (blank, or spaces alone).
  std::vector<std::vector<std::string>> lines;
  bool utf8Mark = false, lastLineEnd = true, ctrlZ = false;
};

Export RandomExport(Rng& rng, std::size_t columnCount) {
  Export e;
  e.columns = RandomColumns(rng, columnCount);
  const std::size_t contacts = 2 + Below(rng, 6);
  for (std::size_t c = 0; c < contacts; ++c) {
    std::vector<std::string> values;
    for (std::size_t k = 0; k < columnCount; ++k) values.push_back(RandomValue(rng, columnCount));
    if (c > 0 && Below(rng, 3) == 0) {
      // An empty value at the end of the contact line before, and a note
      // that begins with a line break first on this one; now and then a
      // blank line between them.
      for (auto line = e.lines.rbegin(); line != e.lines.rend(); ++line)
        if (line->size() == columnCount) {
          line->back().clear();
          break;
        }
      values[0] = std::string(Below(rng, 2) ? "\r\n" : "\n") + "met in Rome" +
                  (Below(rng, 2) ? "" : std::string(1, kSep) + " twice");
      if (Below(rng, 4) == 0) e.lines.push_back({});
    }
    if (Below(rng, 8) == 0) values.assign(columnCount, Below(rng, 2) ? "" : " ");  // no text
    // The rest of the e-mail block stays empty: where the first address is
    // empty the writer takes the second, and a type may name an Exchange
    // address; the reading is all this test is about.
    for (std::size_t k = 0; k < columnCount; ++k)
      if (IsEmailBlock(e.columns[k])) values[k].clear();
    e.lines.push_back(values);
    // Now and then a line without a contact: blank, or spaces alone.
    if (Below(rng, 10) == 0) e.lines.push_back(Below(rng, 2) ? std::vector<std::string>{}
                                                             : std::vector<std::string>{"   "});
  }
  // An export without a single contact is told in the box: one has a name.
  // (A separator may be a tab, which is no text.)
  bool text = false;
  for (const auto& line : e.lines)
    for (const std::string& v : line)
      text |= v.find_first_not_of(std::string(" \t\r\n") + kSep) != std::string::npos;
  if (!text)
    e.lines.front()[static_cast<std::size_t>(
        std::find_if(e.columns.begin(), e.columns.end(),
                     [](const std::string& column) { return !IsEmailBlock(column); }) -
        e.columns.begin())] = "Ann";
  e.utf8Mark = Below(rng, 5) == 0;
  // A blank last line has its line end, or it would be none.
  e.lastLineEnd = Below(rng, 4) != 0 || e.lines.back().empty();
  e.ctrlZ = Below(rng, 5) == 0;
  return e;
}

enum class Quotes { kAll, kWhereNeeded };

std::string WithSeparator(std::string text, char separator) {
  for (char& c : text)
    if (c == kSep) c = separator;
  return text;
}

std::string Written(const std::string& value, char separator, Quotes quotes) {
  const bool needed = value.find_first_of(std::string("\"\r\n") + separator) != std::string::npos;
  return quotes == Quotes::kAll || needed ? Quoted(value) : value;
}

// The export's bytes, and the values of its lines after the header as the
// file says, the line breaks inside values dropped.
std::string Write(const Export& e, char separator, Quotes quotes, const std::string& lineEnd,
                  std::vector<std::vector<std::string>>& said) {
  std::string bytes = e.utf8Mark ? "\xEF\xBB\xBF" : "";
  auto line = [&](const std::vector<std::string>& values) {
    std::vector<std::string> kept;
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::string value = WithSeparator(values[k], separator);
      bytes += (k ? std::string(1, separator) : std::string()) + Written(value, separator, quotes);
      std::string text;
      for (char c : value)
        if (c != '\r' && c != '\n') text += c;
      kept.push_back(text);
    }
    return kept;
  };
  line(e.columns);
  said.clear();
  for (const auto& values : e.lines) {
    bytes += lineEnd;
    said.push_back(line(values));
  }
  if (e.lastLineEnd) bytes += lineEnd;
  // What follows the first Ctrl-Z is no part of the text.
  if (e.ctrlZ) bytes += "\x1a\"Zed\r\n" + std::string(1, separator) + "\"";
  return bytes;
}

TEST(SoundExports, ReadAsAPlainReaderReadsThem) {
  const std::uint32_t kSeeds[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                   23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  for (std::uint32_t seed : kSeeds) {
    Rng rng(seed);
    // Few columns, as a user's own export; up to Outlook 98's; Outlook 98's
    // read by position; a later Outlook's.
    const std::size_t kind = seed % 4;
    const std::size_t columns = kind == 0   ? 2 + Below(rng, 5)
                                : kind == 1 ? 7 + Below(rng, 68)
                                : kind == 2 ? 75 + Below(rng, 13)
                                            : 88 + Below(rng, 5);
    const Export e = RandomExport(rng, columns);
    for (Quotes quotes : {Quotes::kAll, Quotes::kWhereNeeded})
      for (char separator : {',', ';', '\t'})
        for (const char* lineEnd : {"\r\n", "\n"}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(columns) +
                       " columns, " + (quotes == Quotes::kAll ? "every value quoted" :
                                       "quotes where needed") +
                       (separator == ',' ? ", commas" : separator == ';' ? ", semicolons" :
                                                                             ", tabs") +
                       ", line end " + Escaped(lineEnd));
          std::vector<std::vector<std::string>> said;
          const std::string bytes = Write(e, separator, quotes, lineEnd, said);
          // The plain reader reads what was written, line by line.
          const plainreader::Reading plain = plainreader::Read(bytes);
          ASSERT_EQ(plain.lines.size(), said.size()) << Escaped(bytes);
          for (std::size_t i = 0; i < said.size(); ++i)
            ASSERT_EQ(plain.lines[i].values, said[i]) << "line " << i + 2 << "\n" << Escaped(bytes);
          ExpectReadAsThePlainReaderReadsIt(bytes);
          if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
  }
}

// Exports whose notes and streets once passed for stray quotes (line breaks
// are CR LF; the header first).
TEST(SoundExports, NotesAndStreetsThatLookDamagedAreNot) {
  const struct {
    const char* name;
    std::vector<const char*> lines;
    std::size_t contacts;
  } cases[] = {
      {"a note that ends in a separator",
       {"First Name,Notes,E-mail Address", "Ann,\"Line one", "second,\",ann@x.org",
        "Bob,Co,bob@x.org"},
       2},
      {"a street of two lines after a value that ends in a separator",
       {"First Name,Business Street,E-mail Address,Company", "Ann,1 Main,ann@x.org,\"Acme,\"",
        "Bob,\"12 Pipes", "Suite 4\",bob@x.org,Co"},
       2},
      {"a note whose inner line holds separators",
       {"First Name,Last Name,Notes", "Ann,Lee,\"Met in Rome", "Likes: tea, coffee, cake",
        "Call back\"", "Bob,Ray,"},
       2},
      {"an empty value at a line's end before a note that begins with a line break",
       {"Notes,First Name,E-mail Address", "x,Ann,\"\"", "\"", "met in Rome\",Bob,bob@x.org",
        "z,Cy,cy@x.org"},
       3},
      {"an empty value at a line's end before a short line and a quoted first value",
       {"First Name,Company,E-mail Address", "Ann,Acme,\"\"", "Bob,Co", "\"Cy\",Ray,cy@x.org",
        "Di,Co,di@x.org"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (const char* line : c.lines) bytes += std::string(line) + "\r\n";
    EXPECT_EQ(plainreader::Read(bytes).records.size(), c.contacts);
    ExpectReadAsThePlainReaderReadsIt(bytes);
  }
}

// The plain reader itself tells a sound export from one with quotes out of
// place, as the fuzzer relies on it to.
TEST(SoundExports, ThePlainReaderTellsWhichAreSound) {
  const struct {
    const char* bytes;
    bool sound;
  } cases[] = {
      {"a,b\r\n\"x\"\"y\",\"1\r\n2\"\r\n", true},
      {"a;b\n\"x,y\";\"\"\n\n", true},
      {"\xEF\xBB\xBF" "a\tb\r\"x\r\ny\"\tz\r", true},
      {"a,b\r\nx,y\x1a\"", true},                // after the text's end
      {"a,b\r\nx\"y,z\r\n", false},              // a quote inside a bare value
      {"a,b\r\n\"x\"y,z\r\n", false},            // text after a closing quote
      {"a,b\r\n\"x,z\r\n", false},               // open where the export ends
      {"a,b\r\n\"x\x1a\",z\r\n", false},         // open where the text ends
      {"a,b\r\n1,2,3\r\n", false},               // more values than the header
      {"\"a\r\nb\",c\r\nx,y\r\n", false},        // the header is one line
  };
  for (const auto& c : cases)
    EXPECT_EQ(plainreader::Read(c.bytes).sound, c.sound) << Escaped(c.bytes);
}

}  // namespace
