// Damaged exports, read as the import loop reads them: stray quotes, quotes
// inside values, blank lines and empty exports. Each ends in the entries a
// spreadsheet would show and in one true report of what was not read as
// the export held it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "conversion/copypass.h"
#include "conversion/lossreport.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "tests/support/outlook.h"
#include "tests/core/readthrough.h"

namespace {

using namespace column;
using Values = std::map<int, std::string>;

struct Entry {
  std::string display, email;
  std::map<std::string, std::string> fields;  // the fields that are not empty
  bool operator==(const Entry& o) const {
    return display == o.display && email == o.email && fields == o.fields;
  }
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << testing::PrintToString(e.display) << ", " << testing::PrintToString(e.email);
  for (const auto& f : e.fields) *os << ", " << f.first << "=" << testing::PrintToString(f.second);
  *os << "}";
}

Entry EntryOf(const fieldtyp& record) {
  Entry entry{DisplayName(record), record[kEmailSlot], {}};
  for (const FieldMapRow& row : kFieldMap)
    if (!record[row.slot].empty())
      entry.fields[std::string(row.name, row.name + row.nameLength)] = record[row.slot];
  return entry;
}

// What the writer posts of a contact of Outlook 98's columns, its line
// breaks dropped.
Entry Want(Values values) {
  fieldtyp record;
  EmptyRecord(record);
  for (auto& v : values) {
    std::string kept;
    for (char c : v.second)
      if (c != '\r' && c != '\n') kept += c;
    record[static_cast<std::size_t>(v.first)] = kept;
  }
  return EntryOf(record);
}

struct Reading {
  std::vector<Entry> entries;
  std::string report;
};

Reading Read(const std::string& bytes) {
  Reading reading;
  reading.report =
      ReadThroughBytes(bytes, [&](const fieldtyp& r) { reading.entries.push_back(EntryOf(r)); });
  return reading;
}

// The two entries of the notes' tables below: Ann at Acme, Bob at Ray.
std::vector<Entry> AnnAtAcmeAndBobAtRay() {
  return {{" Ann ", "ann@example.com", {{"First Name", "Ann"}, {"Organization", "Acme"}}},
          {" Bob ", "bob@example.com", {{"First Name", "Bob"}, {"Organization", "Ray"}}}};
}

// Twelve contacts whose streets hold a CR LF and whose second street lines
// an LF, inside quotes: each contact takes three of the export's lines, the
// k-th (from 1) beginning on line 3k - 1.
std::vector<Values> Twelve() {
  std::vector<Values> contacts;
  for (int k = 1; k <= 12; ++k) {
    const std::string n = std::to_string(k);
    contacts.push_back({{kFirst, "Ann" + n}, {kLast, "Lee"}, {kEmail, "ann" + n + "@example.com"},
                        {kStreet, "1 Main\r\nSuite " + n}, {9, "Floor\n" + n},
                        {kCompany, "Acme"}, {kPhone, "555-01" + n}, {75, "Cook" + n}});
  }
  return contacts;
}

std::string Export(const std::vector<Values>& contacts, const std::string& lineEnd = "\r\n") {
  std::string bytes = OutlookHeader() + lineEnd;
  for (const Values& c : contacts) bytes += OutlookLine(c) + lineEnd;
  return bytes;
}

std::vector<Entry> Wanted(const std::vector<Values>& contacts) {
  std::vector<Entry> entries;
  for (const Values& c : contacts) entries.push_back(Want(c));
  return entries;
}

// Replaces the one place of `from` in `bytes` by `to`.
std::string Damaged(std::string bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(bytes.find(from, at + 1), std::string::npos) << from << " is not one place";
  return bytes.replace(at, from.size(), to);
}

const char kSpreadsheet[] = "; its values were read as a spreadsheet reads them.";

TEST(DamagedExports, EndInTrueEntriesAndATrueReport) {
  const std::vector<Values> twelve = Twelve();
  const std::string whole = Export(twelve);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Entry> entries;
    std::string report;
  };
  auto with = [&](std::vector<std::pair<int, Values>> changes) {
    std::vector<Values> contacts = twelve;
    for (auto& c : changes)
      for (auto& v : c.second) contacts[static_cast<std::size_t>(c.first)][v.first] = v.second;
    return Wanted(contacts);
  };
  std::vector<Values> oneLine = twelve;  // without line breaks in values
  for (Values& c : oneLine) {
    c.erase(kStreet);
    c.erase(9);
  }
  const std::vector<Case> cases = {
      {"well formed", whole, Wanted(twelve), ""},
      // It stands inside the street, which took in a line break: an
      // ordinary character there.
      {"a stray quote opens the continuation of the first street",
       Damaged(whole, "Main\r\nSuite 1\"", "Main\r\n\"Suite 1\""),
       with({{0, {{kStreet, "1 Main\"Suite 1"}}}}),
       "Line 3 has a stray double quote; it was read as an ordinary character."},
      {"the last value of the last contact has a quote too many",
       Damaged(whole, "\"Cook12\"\r\n", "\"Cook1\"2\"\r\n"), with({{11, {{75, "Cook12\""}}}}), std::string("Line 35 had quotes out of place") + kSpreadsheet},
      {"a quote inside the last contact's company",
       Damaged(Export(oneLine), "\"Ann12\",\"\",\"Lee\",\"\",\"Acme\"",
               "\"Ann12\",\"\",\"Lee\",\"\",\"Ac\"me\""),
       [&] {
         std::vector<Values> c = oneLine;
         c[11][kCompany] = "Acme\"";
         return Wanted(c);
       }(),
       std::string("Line 13 had quotes out of place") + kSpreadsheet},
      {"a stray quote in the first, a middle and the last contact line",
       Damaged(Damaged(Damaged(Export(oneLine), "\"Ann1\"", "\"An\"n1\""), "\"Ann6\"",
                       "\"An\"n6\""),
               "\"Ann12\"", "\"An\"n12\""),
       [&] {
         std::vector<Values> c = oneLine;
         for (int k : {0, 5, 11}) c[static_cast<std::size_t>(k)][kFirst] = "Ann" + std::to_string(k + 1) + "\"";
         return Wanted(c);
       }(),
       std::string("Lines 2, 7 and 13 had quotes out of place; their values were read as a "
                   "spreadsheet reads them.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(c.bytes);
    EXPECT_EQ(got.entries, c.entries);
    EXPECT_EQ(got.report, c.report);
  }
}

// Losses of one kind in many places: the box names the first three and
// counts the rest.
TEST(DamagedExports, ManyLossesNameTheFirstThreeAndCountTheRest) {
  const std::vector<Values> twelve = Twelve();
  std::vector<Values> oneLine = twelve;
  for (Values& c : oneLine) {
    c.erase(kStreet);
    c.erase(9);
  }
  // The k-th (from 1) contact's note of four lines lost its closing quote:
  // the note, whose inner lines are text, stays one value, and closes out
  // of place at the next value's opening quote. Its lines are read as one
  // contact, as a spreadsheet reads them: the company is the e-mail
  // address.
  auto notesClosed = [&](std::vector<int> ks) {
    std::string bytes = "First Name,Notes,Company,E-mail Address\r\n";
    std::vector<Entry> want;
    for (int k = 1; k <= 12; ++k) {
      const std::string n = std::to_string(k), email = "ann" + n + "@example.com";
      const bool damaged = std::find(ks.begin(), ks.end(), k) != ks.end();
      bytes += "\"Ann" + n + "\",\"Called on Monday\r\nCalled again\r\nSent the papers\r\n" +
               (damaged ? "" : "\"") + ",\"Acme\",\"" + email + "\"\r\n";
      want.push_back({" Ann" + n + " ", damaged ? "" : email,
                      {{"First Name", "Ann" + n},
                       {"Organization", damaged ? email : std::string("Acme")}}});
    }
    return std::make_pair(bytes, want);
  };
  // A stray quote opens the continuation of the k-th (from 1) contact's
  // first street: an ordinary character there.
  auto streetsOpened = [&](std::vector<int> ks) {
    std::string bytes = Export(twelve);
    std::vector<Values> want = twelve;
    for (int k : ks) {
      const std::string n = std::to_string(k);
      bytes = Damaged(bytes, "Main\r\nSuite " + n + "\"", "Main\r\n\"Suite " + n + "\"");
      want[static_cast<std::size_t>(k - 1)][kStreet] = "1 Main\"Suite " + n;
    }
    return std::make_pair(bytes, Wanted(want));
  };
  // A stray quote closes the k-th contact's first name early.
  auto namesClosed = [&](std::vector<int> ks) {
    std::string bytes = Export(oneLine);
    std::vector<Values> want = oneLine;
    for (int k : ks) {
      const std::string n = std::to_string(k);
      bytes = Damaged(bytes, "\"Ann" + n + "\",", "\"A\"nn" + n + "\",");
      want[static_cast<std::size_t>(k - 1)][kFirst] = "Ann" + n + "\"";
    }
    return std::make_pair(bytes, Wanted(want));
  };
  const struct {
    const char* name;
    std::pair<std::string, std::vector<Entry>> exported;
    std::string report;
  } cases[] = {
      {"two contacts read over their lines", notesClosed({1, 4}),
       "The export has unmatched double quotes: lines 2 to 5 and lines 14 to 17 were each read "
       "as one contact."},
      {"three", notesClosed({1, 4, 12}),
       "The export has unmatched double quotes: lines 2 to 5, lines 14 to 17 and lines 46 to 49 "
       "were each read as one contact."},
      {"five", notesClosed({1, 4, 7, 10, 12}),
       "The export has unmatched double quotes: lines 2 to 5, lines 14 to 17, lines 26 to 29 and "
       "2 more were each read as one contact."},
      {"two stray quotes", streetsOpened({1, 4}),
       "Lines 3 and 12 have a stray double quote; each was read as an ordinary character."},
      {"two lines with quotes out of place", namesClosed({2, 12}),
       "Lines 3 and 13 had quotes out of place; their values were read as a spreadsheet reads "
       "them."},
      {"four", namesClosed({2, 3, 5, 12}),
       "Lines 3, 4, 6 and 1 more had quotes out of place; their values were read as a "
       "spreadsheet reads them."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(c.exported.first);
    EXPECT_EQ(got.entries, c.exported.second);
    EXPECT_EQ(got.report, c.report);
  }
}

// The same stray quotes with every kind of line end, with and without line
// breaks inside other values.
TEST(DamagedExports, StrayQuotesWithEveryLineEnd) {
  std::vector<Values> oneLine = Twelve();
  for (Values& c : oneLine) {
    c.erase(kStreet);
    c.erase(9);
  }
  for (const char* lineEnd : {"\r\n", "\r", "\n"}) {
    for (bool breaksInside : {false, true}) {
      const std::vector<Values> contacts = breaksInside ? Twelve() : oneLine;
      const int linesEach = breaksInside ? 3 : 1;
      // A stray quote closes the first name of the first, the sixth and the
      // last contact.
      std::string bytes = Export(contacts, lineEnd);
      std::vector<Values> want = contacts;
      for (int k : {1, 6, 12}) {
        const std::string n = std::to_string(k);
        bytes = Damaged(bytes, "\"Ann" + n + "\",", "\"A\"nn" + n + "\",");
        want[static_cast<std::size_t>(k - 1)][kFirst] = "Ann" + n + "\"";
      }
      SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)) +
                   (breaksInside ? ", line breaks inside values" : ""));
      const Reading got = Read(bytes);
      EXPECT_EQ(got.entries, Wanted(want));
      auto first = [&](int k) { return std::to_string(2 + linesEach * (k - 1)); };
      EXPECT_EQ(got.report, "Lines " + first(1) + ", " + first(6) + " and " + first(12) +
                                " had quotes out of place; their values were read as a "
                                "spreadsheet reads them.");
    }
  }
}

// Stray quotes in many contacts of a spreadsheet's re-save (quotes only
// where a value needs them): each opens a value that would take in the
// contact lines after it, and is read as an ordinary character instead.
// The box names the first three lines and counts the rest.
TEST(DamagedExports, StrayQuotesAreNamedFirstThreeAndTheRestCounted) {
  const struct {
    std::vector<int> contacts;  // from 1, none the last
    std::string report;
  } cases[] = {
      {{4}, "Line 5 has a stray double quote; it was read as an ordinary character."},
      {{2, 6}, "Lines 3 and 7 have a stray double quote; each was read as an ordinary character."},
      {{2, 3, 4},
       "Lines 3, 4 and 5 have a stray double quote; each was read as an ordinary character."},
      {{2, 3, 5, 9},
       "Lines 3, 4, 6 and 1 more have a stray double quote; each was read as an ordinary "
       "character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    std::string bytes = "First Name,Company,E-mail Address\r\n";
    for (int k = 1; k <= 12; ++k) {
      const std::string n = std::to_string(k);
      const bool stray = std::find(c.contacts.begin(), c.contacts.end(), k) != c.contacts.end();
      bytes += "Ann" + n + (stray ? ",\"Acme," : ",Acme,") + "ann" + n + "@example.com\r\n";
    }
    const Reading got = Read(bytes);
    ASSERT_EQ(got.entries.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
      const Entry& entry = got.entries[static_cast<std::size_t>(k - 1)];
      const bool stray = std::find(c.contacts.begin(), c.contacts.end(), k) != c.contacts.end();
      EXPECT_EQ(entry.fields.at("Organization"), stray ? "\"Acme" : "Acme") << k;
      EXPECT_EQ(entry.email, "ann" + std::to_string(k) + "@example.com");
    }
    EXPECT_EQ(got.report, c.report);
  }
}

// A stray quote's value would close at the quote that opens the next
// contact's note, which begins with a line break: that quote stands right
// after a separator, as no closing quote of a value over several lines
// does.
TEST(DamagedExports, AStrayValueThatWouldCloseAtANotesOpeningQuote) {
  const Reading got = Read(
      "First Name,Company,Notes\r\n"
      "Ann,\"Acme,x\r\n"
      "Bob,Co,\"\r\nmet in Rome\"\r\n"
      "Cy,Ray,\r\n");
  ASSERT_EQ(got.entries.size(), 3u);
  EXPECT_EQ(got.entries[0].fields.at("Organization"), "\"Acme");
  EXPECT_EQ(got.entries[1].fields.at("First Name"), "Bob");
  EXPECT_EQ(got.entries[1].fields.at("Organization"), "Co");
  EXPECT_EQ(got.entries[2].fields.at("Organization"), "Ray");
  EXPECT_EQ(got.report, "Line 2 has a stray double quote; it was read as an ordinary character.");
}

// A stray quote's value closes at the end of its own line, at the quote
// that opens a note which begins with a blank line: the first line after it
// that is not blank is the note's text, no contact line, so the quote was
// stray, and the note stays one value.
TEST(DamagedExports, AStrayValueThatClosesWhereANoteOpensOverABlankLine) {
  const Reading got = Read(
      "First Name,Company,Notes\r\n"
      "Ann,\"Acme,\"\r\n"
      "\r\n"
      "met in Rome\"\r\n"
      "Bob,Co,\r\n");
  ASSERT_EQ(got.entries.size(), 2u) << got.report;
  EXPECT_EQ(got.entries[0].fields.at("Organization"), "\"Acme");
  EXPECT_EQ(got.entries[1].fields.at("Organization"), "Co");
  EXPECT_EQ(got.report, "Line 2 has a stray double quote; it was read as an ordinary character.");
}

// A quote typed before the opening quote of a note that begins with a line
// break: `""` closes an empty value at its line's end, and the note's lines
// would become lines of their own, the first of them text, no contact line.
// The second quote is read as an ordinary character inside the note, which
// goes on over the line break, and the line is told. A line that ends in an
// empty value and is followed by a line of text is read as it stands where
// the value, so read on, would take in a contact line, close right after a
// separator, or run to the export's end or its Ctrl-Z; and where the header
// has too few separators for a contact line to show.
TEST(DamagedExports, AQuoteTypedBeforeANoteThatBeginsWithALineBreak) {
  const std::string stray = "Line 2 has a stray double quote; it was read as an ordinary character.";
  const std::string header = "First Name,Company,E-mail Address,Business Street\r\n";
  const std::string ann = "Ann,Acme,ann@example.com,\"\"\r\n";
  const std::string text = "Bob Lee of the Acme Corporation";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> firstNames;
    std::string report;
  } cases[] = {
      {"every value quoted",
       "\"First Name\",\"Company\",\"E-mail Address\",\"Notes\"\r\n"
       "\"Ann\",\"Acme\",\"ann@example.com\",\"\"\r\n-----\r\nmet in Rome, twice\r\n\"\r\n"
       "\"Cy\",\"Ray\",\"cy@example.com\",\"\"\r\n",
       {"Ann", "Cy"}, stray},
      {"re-saved by a spreadsheet",
       "First Name,Company,E-mail Address,Notes\r\n"
       "Ann,Acme,ann@example.com,\"\"\n\n-----\nmet in Rome\"\n"
       "Cy,Ray,cy@example.com,\n",
       {"Ann", "Cy"}, stray},
      {"text, then a contact line", header + ann + text + "\r\nCy,Ray,cy@example.com,\r\n",
       {"Ann", text, "Cy"}, ""},
      {"text, then a value closing right after a separator",
       header + ann + text + "\r\nCy,Ray,cy@example.com,\"Main St\"\r\n", {"Ann", text, "Cy"}, ""},
      {"text at the export's end", header + ann + text + "\r\n", {"Ann", text}, ""},
      {"text before the Ctrl-Z", header + ann + text + "\r\n\x1a" "Cy,Ray,cy@example.com,\r\n",
       {"Ann", text}, ""},
      {"a header of two columns", "First Name,E-mail Address\r\nAnn,\"\"\r\n" + text + "\"\r\nCy,x\r\n",
       {"Ann", text + "\"", "Cy"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(c.bytes);
    std::vector<std::string> firstNames;
    for (const Entry& e : got.entries) firstNames.push_back(e.fields.count("First Name") ? e.fields.at("First Name") : "");
    EXPECT_EQ(firstNames, c.firstNames);
    ASSERT_FALSE(got.entries.empty());
    // Ann's own values as she has them, and no text of another line: no
    // note's text in her street where the export has one.
    const Entry ann =
        c.bytes.rfind("First Name,E-mail Address\r\n", 0) == 0
            ? Entry{" Ann ", "", {{"First Name", "Ann"}}}
            : Entry{" Ann ", "ann@example.com", {{"First Name", "Ann"}, {"Organization", "Acme"}}};
    EXPECT_EQ(got.entries[0], ann);
    EXPECT_EQ(got.report, c.report);
  }
}

// A value left open by one stray quote would close at the next quote, two
// lines on; but the line between reads as a contact line, so the first
// quote is read as an ordinary character, and every contact is posted.
TEST(DamagedExports, TwoStrayQuotesThatCloseEachOther) {
  const Reading got = Read(
      "First Name,Company,E-mail Address\r\n"
      "Ann,Acme,ann@example.com\r\n"
      "Bob,\"12 Pipes,bob@example.com\r\n"
      "Cy,Ray,cy@example.com\r\n"
      "Di,5\" Rods,di@example.com\r\n"
      "Ed,Co,ed@example.com\r\n");
  const std::vector<Entry> want = {
      {" Ann ", "ann@example.com", {{"First Name", "Ann"}, {"Organization", "Acme"}}},
      {" Bob ", "bob@example.com", {{"First Name", "Bob"}, {"Organization", "\"12 Pipes"}}},
      {" Cy ", "cy@example.com", {{"First Name", "Cy"}, {"Organization", "Ray"}}},
      {" Di ", "di@example.com", {{"First Name", "Di"}, {"Organization", "5\" Rods"}}},
      {" Ed ", "ed@example.com", {{"First Name", "Ed"}, {"Organization", "Co"}}}};
  EXPECT_EQ(got.entries, want);
  EXPECT_EQ(got.report,
            "Line 3 has a stray double quote; it was read as an ordinary character.");
}

// Past the bytes the copy pass holds back (1 MiB) a value is no longer
// read again; a contact line inside it, where the value then closes
// cleanly, is told as lines that may have been read as one contact. A
// value whose lines are all text is told nothing, and one that closes out
// of place is told as ever.
TEST(DamagedExports, AValueTooLongToReadAgainThatMayHoldContacts) {
  const int kTextLines = 110000;  // 1.4 MB
  std::string note;
  for (int i = 0; i < kTextLines; ++i) note += "line of text\n";
  const std::string last = std::to_string(4 + kTextLines);
  const struct {
    const char* name;
    std::string inside, close;
    std::size_t entries;
    std::string report;
  } cases[] = {
      {"a contact line inside", "Bob,x,Ray,bob@example.com\n", "\"", 2,
       "Lines 2 to " + last + " may have been read as one contact."},
      {"text lines only", "and more text\n", "\"", 2, ""},
      {"a contact line inside, closed out of place", "Bob,x,Ray,bob@example.com\n", "\"x", 2,
       "The export has an unmatched double quote: lines 2 to " + last +
           " were read as one contact."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read("First Name,Notes,Company,E-mail Address\n"
                             "Ann,\"first\n" +
                             note + c.inside + "end" + c.close +
                             ",Acme,ann@example.com\n"
                             "Cy,,Co,cy@example.com\n");
    ASSERT_EQ(got.entries.size(), c.entries);
    EXPECT_EQ(got.entries[0].email, "ann@example.com");
    EXPECT_EQ(got.entries[1].email, "cy@example.com");
    EXPECT_EQ(got.report, c.report);
  }
}

// A quote typed beside the closing quote of a note of several lines: the
// note, whose inner lines are text, goes on past it, to close at the next
// value's opening quote, or to take in the next contact line. That quote is
// read as an ordinary character in the note, the other closes it, and every
// contact is posted as it was written; the note's lines never become
// entries of their own.
TEST(DamagedExports, AQuoteTypedWhereANoteOfSeveralLinesCloses) {
  const struct {
    const char* name;
    std::string closing, next;  // the note's closing line, the next contact's line
  } cases[] = {
      {"every value quoted", "\"\",\"Acme\",\"ann@example.com\"",
       "\"Bob\",\"\",\"Ray\",\"bob@example.com\""},
      {"quotes only where needed", "\"\",Acme,ann@example.com", "Bob,,Ray,bob@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(
        "First Name,Notes,Company,E-mail Address\n"
        "Ann,\"Called on Monday\n"
        "Called again\n"
        "Sent the papers\n" +
        c.closing + "\n" + c.next + "\n");
    EXPECT_EQ(got.entries, AnnAtAcmeAndBobAtRay());
    EXPECT_EQ(got.report, "Line 5 has a stray double quote; it was read as an ordinary character.");
  }
}

// A quote typed inside a note of several lines, with text after it: the
// note stays one value, the quote an ordinary character in it, and none of
// its lines becomes an entry. So too with two such quotes on one line, and
// with one at the start of a line of text.
TEST(DamagedExports, AQuoteTypedInsideANoteOfSeveralLines) {
  const struct {
    const char* name;
    std::string inner;  // the note's second line
  } cases[] = {
      {"inside a line", "Li\"ne2"},
      {"twice in a line", "Li\"ne2 \"and\" more"},
      {"at the start of a line", "\"Line2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(
        "First Name,Notes,Company,E-mail Address\r\n"
        "Ann,\"Line1\r\n" + c.inner + "\r\nLine3, more\",Acme,ann@example.com\r\n"
        "Bob,,Ray,bob@example.com\r\n");
    EXPECT_EQ(got.entries, AnnAtAcmeAndBobAtRay());
    EXPECT_EQ(got.report, "Line 3 has a stray double quote; it was read as an ordinary character.");
  }
}

// Spreadsheets' re-saves, hand edits and empty exports.
TEST(DamagedExports, BareQuotesBlankLinesAndEmptyExports) {
  const char kNoContacts[] =
      "The export held no contact Cardferry could read: it has no contact lines. Nothing was "
      "posted.";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Entry> entries;
    std::string report;
  } cases[] = {
      {"quotes inside bare values", "First Name,Last Name,Company,E-mail Address\r\n"
                                    "Ann,O\"Lee\",12\" Pipes,ann@example.com\r\n"
                                    "Bob,Ray,Ray & Co,bob@example.com\r\n",
       {{" Ann O\"Lee\"", "ann@example.com",
         {{"First Name", "Ann"}, {"Last Name", "O\"Lee\""}, {"Organization", "12\" Pipes"}}},
        {" Bob Ray", "bob@example.com",
         {{"First Name", "Bob"}, {"Last Name", "Ray"}, {"Organization", "Ray & Co"}}}},
       ""},
      {"a stray quote in the header's names: the header is still one line",
       "First Name,Last\"Name,E-mail Address\r\nAnn,Lee,ann@example.com\r\n"
       "Bob,Ray,bob@example.com\r\n",
       {{" Ann ", "ann@example.com", {{"First Name", "Ann"}}},
        {" Bob ", "bob@example.com", {{"First Name", "Bob"}}}},
       ""},
      {"blank lines are no contacts", "\"First Name\",\"E-mail Address\"\n\"   \"\n ,  \n\n"
                                      "\"Ann\",\"ann@example.com\"\n\t\n",
       {{" Ann ", "ann@example.com", {{"First Name", "Ann"}}}}, ""},
      {"bare values are trimmed, quoted ones keep their spaces",
       "First Name, Last Name, E-mail Address\r\nAnn, Lee, ann@example.com\r\n"
       "\" Bo \", Ray ,bob@example.com \r\n",
       {{" Ann Lee", "ann@example.com", {{"First Name", "Ann"}, {"Last Name", "Lee"}}},
        {"  Bo  Ray", "bob@example.com", {{"First Name", " Bo "}, {"Last Name", "Ray"}}}},
       ""},
      {"a header alone", OutlookHeader() + "\r\n", {}, kNoContacts},
      {"an empty export", "", {}, kNoContacts},
      {"a blank line alone", "\r\n", {}, kNoContacts},
      {"columns not recognised", "Name;Mail\r\nAnn Lee;ann@example.org\r\n", {},
       "The export held no contact Cardferry could read: its columns were not recognised as "
       "those of an Outlook contacts export. Nothing was posted."},
      {"the e-mail block's type alone", "Nickname,E-mail Type\r\nAnnie,SMTP\r\nBobby,SMTP\r\n",
       {},
       "The export held no contact Cardferry could read: its columns were not recognised as "
       "those of an Outlook contacts export. Nothing was posted."},
      {"a header and blank lines", "\"First Name\"\r\n  \r\n\r\n", {}, kNoContacts},
      {"a value open at the end that swallowed only the last line break",
       "\"First Name\"\r\n\"Ann\"\r\n\"Bo\r\n", {{" Ann ", "", {{"First Name", "Ann"}}},
                                                     {" Bo ", "", {{"First Name", "Bo"}}}},
       std::string("Line 3 had quotes out of place") + kSpreadsheet},
      {"a value left open is closed by the next line's first quote",
       "\"First Name\"\r\n\"Ann\r\n\"Bo\"\r\n\"Cy\"\r\n",
       {{" AnnBo\" ", "", {{"First Name", "AnnBo\""}}}, {" Cy ", "", {{"First Name", "Cy"}}}},
       "The export has an unmatched double quote: lines 2 to 3 were read as one contact."},
      {"a value open to the end", "\"First Name\"\r\n\"Ann\r\nBo\r\nCy",
       {{" AnnBoCy ", "", {{"First Name", "AnnBoCy"}}}},
       "The export has an unmatched double quote: from line 2 on, its lines were read as one "
       "contact."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading got = Read(c.bytes);
    EXPECT_EQ(got.entries, c.entries);
    EXPECT_EQ(got.report, c.report);
  }
}

}  // namespace

namespace {

// What the copy pass made of an export and told of it.
struct Copied {
  std::string scratch;
  std::vector<std::uint64_t> strayLines;
  std::uint64_t strays = 0;
  std::vector<std::string> joined;  // each joined line, as text
  bool operator==(const Copied& o) const {
    return scratch == o.scratch && strayLines == o.strayLines && strays == o.strays &&
           joined == o.joined;
  }
};

void PrintTo(const Copied& c, std::ostream* os) {
  *os << testing::PrintToString(c.scratch) << " strays " << c.strays << " at "
      << testing::PrintToString(c.strayLines) << " joined " << testing::PrintToString(c.joined);
}

// The copy pass over `bytes`, taking at most `mostAtOnce` of them at a time;
// the scratch file's first `skip` bytes are left out.
Copied CopyInPieces(const std::string& bytes, std::size_t mostAtOnce, std::size_t skip) {
  const std::string exportPath = TestFile("export.csv"), scratchPath = TestFile("pvcnvt.cvt");
  std::ofstream(exportPath, std::ios::binary) << bytes;
  platform::IOResult();
  CopyPassResult told;
  {
    platform::ByteFile from, to;
    from.Reset(exportPath);
    to.Rewrite(scratchPath);
    told = CopyDroppingQuotedLineBreaks(from, to, mostAtOnce);
    to.Close();
    from.Close();
  }
  EXPECT_EQ(platform::IOResult(), 0);
  std::ifstream in(scratchPath, std::ios::binary);
  const std::string scratch((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Copied copied{scratch.size() >= skip ? scratch.substr(skip) : scratch, told.strayQuoteLines,
                told.strayQuotes, {}};
  JoinedLines::Reader reader(told.joinedLines);
  for (JoinedLine j; reader.Next(j);)
    copied.joined.push_back(std::to_string(j.scratchLine) + ":" + std::to_string(j.firstLine) +
                            "-" + std::to_string(j.lastLine) + (j.outOfPlace ? " out" : "") +
                            (j.mayHoldContacts ? " may" : ""));
  return copied;
}

}  // namespace

// Where the file's blocks and the pieces the pass takes fall makes no
// difference: each export below, sound or damaged, gives the same scratch
// file and tells the same, with its damage placed across the 64 KiB block
// boundary at several points and the export taken 1, 7, 4,096 bytes or a
// whole buffer at a time. Lines of a filler contact come first, as many
// for every placement, so that the lines told stay the same.
TEST(DamagedExports, ReadTheSameWhereverBlocksAndPiecesFall) {
  const struct {
    const char* name;
    std::string header, body;
  } cases[] = {
      {"a note whose second line ends in a separator", "First Name,Notes,E-mail Address\r\n",
       "Ann,\"Line one\r\nsecond,\",ann@x.org\r\nBob,Co,bob@x.org\r\n"},
      {"a street of two lines after a value ending in a separator",
       "First Name,Business Street,E-mail Address,Company\r\n",
       "Ann,1 Main,ann@x.org,\"Acme,\"\r\nBob,\"12 Pipes\r\nSuite 4\",bob@x.org,Co\r\n"},
      {"a note of lines that read as contact lines", "First Name,Last Name,Notes\r\n",
       "Ann,Lee,\"Met in Rome\r\nLikes: tea, coffee, cake\r\nCall back\"\r\nBob,Ray,\r\n"},
      {"an empty value at a line's end, then a note that begins with a line break",
       "Notes,First Name,E-mail Address\r\n",
       "x,Ann,\"\"\r\n\"\r\nmet in Rome\",Bob,bob@x.org\r\nz,Cy,cy@x.org\r\n"},
      {"an empty value at a line's end, then a short line",
       "First Name,Company,E-mail Address\r\n",
       "Ann,Acme,\"\"\r\nBob,Co\r\n\"Cy\",Ray,cy@x.org\r\nDi,Co,di@x.org\r\n"},
      {"a stray opening quote", "First Name,Company,E-mail Address\r\n",
       "Bob,\"12 Pipes,bob@example.com\r\nCy,Ray,cy@example.com\r\nDi,5\" Rods,di@example.com\r\n"
       "Ed,Co,ed@example.com\r\n"},
      {"a quote typed before a note that begins with a line break",
       "\"First Name\",\"Company\",\"E-mail Address\",\"Notes\"\r\n",
       "\"Ann\",\"Acme\",\"ann@example.com\",\"\"\r\n-----\r\nmet in Rome, twice\r\n\"\r\n"
       "\"Cy\",\"Ray\",\"cy@example.com\",\"\"\r\n"},
      {"the same re-saved by a spreadsheet", "First Name,Company,E-mail Address,Notes\r\n",
       "Ann,Acme,ann@example.com,\"\"\n\n-----\nmet in Rome\"\n"
       "Cy,Ray,cy@example.com,\n"},
      {"a value open to the export's end", "First Name,Company,E-mail Address\r\n",
       "Ann,\"Acme,ann@example.com\r\nBob,Co,bob@example.com\r\n"},
  };
  const std::size_t kBlock = platform::ByteFile::kBufferSize;
  const int kFillerLines = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t separators =
        static_cast<std::size_t>(std::count(c.header.begin(), c.header.end(), ','));
    // The export, its body beginning `before` bytes before the block's end.
    auto exportOf = [&](std::size_t before) {
      std::vector<std::string> lines(kFillerLines, "Filler" + std::string(separators, ','));
      std::size_t size = c.header.size();
      for (const std::string& line : lines) size += line.size() + 2;
      const std::size_t pad = kBlock - before - size;  // the filler is well short of a block
      lines[0].insert(1, pad, 'x');
      std::string bytes = c.header;
      for (const std::string& line : lines) bytes += line + "\r\n";
      return bytes + c.body;
    };
    const std::size_t skip = kBlock - 4000;
    const Copied want = CopyInPieces(exportOf(4000), kBlock, skip);
    for (std::size_t before : {1u, 2u, 3u, 9u, 15u, 27u, 40u}) {
      const std::string bytes = exportOf(before);
      for (std::size_t pieces : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kBlock}) {
        SCOPED_TRACE(testing::Message() << before << " bytes before the block's end, pieces of "
                                        << pieces);
        EXPECT_EQ(CopyInPieces(bytes, pieces, kBlock - before), want);
      }
    }
  }
}
