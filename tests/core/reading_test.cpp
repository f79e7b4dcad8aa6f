// The exports users hold, read as the import loop reads them: the copy pass
// into the scratch file, the header line telling the layout, every contact
// line scanned into the record; then what the writer would post from it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "export/layout.h"
#include "export/scanner.h"
#include "tests/support/exportkinds.h"
#include "tests/core/readthrough.h"

namespace {

// Outlook's own shape of an export with these columns, its header in UTF-8
// as the layout reads it.
ExportShape Shape(const std::vector<std::string>& columns) {
  ExportShape shape;
  shape.columns = columns;
  shape.utf8 = true;
  return shape;
}

// The header line of an export of that shape.
std::string HeaderOf(const ExportShape& shape) {
  std::string bytes = MakeExport(shape, {});
  return bytes.substr(0, bytes.size() - shape.lineEnd.size());
}

// The export through the copy pass and the import loop, less the posting.
std::vector<ExpectedEntry> Read(const std::string& exportBytes) {
  std::vector<ExpectedEntry> entries;
  ReadThroughBytes(exportBytes, [&](const fieldtyp& r) { entries.push_back(Posted(r)); });
  return entries;
}

void ExpectEntries(const std::vector<ExpectedEntry>& got, const std::vector<Contact>& contacts,
                   const ExportShape& shape) {
  ASSERT_EQ(got.size(), contacts.size());
  for (std::size_t i = 0; i < contacts.size(); ++i) {
    SCOPED_TRACE("contact " + std::to_string(i + 1));
    const ExpectedEntry want = EntryOf(contacts[i], shape);
    EXPECT_EQ(got[i].display, want.display);
    EXPECT_EQ(got[i].email, want.email);
    EXPECT_EQ(got[i].fields, want.fields);
  }
}

TEST(Reading, EveryKindOfExportBecomesItsEntries) {
  for (const ExportKind& kind : ExportKinds()) {
    SCOPED_TRACE(kind.name);
    ExpectEntries(Read(MakeExport(kind.shape, SampleContacts())), SampleContacts(), kind.shape);
  }
}

// Saved as UTF-8 with its mark: the mark hides no name.
TEST(Reading, AUtf8MarkBeforeTheHeaderHidesNoName) {
  for (ExportKind kind : ExportKinds()) {
    SCOPED_TRACE(kind.name);
    kind.shape.utf8 = true;
    ExpectEntries(Read("\xEF\xBB\xBF" + MakeExport(kind.shape, SampleContacts())),
                  SampleContacts(), kind.shape);
  }
}

// An Outlook 98 export read by position, as always, and by the names of
// its columns: the same slots for the writer.
TEST(Reading, Outlook98ByPositionAndByNamesAgree) {
  for (bool dirServer : {true, false}) {
    SCOPED_TRACE(dirServer ? "with the directory server column" : "without it");
    ExportShape shape = Shape(Outlook98Columns(dirServer));
    const std::string header = HeaderOf(shape);
    const ExportLayout byPosition = ExportLayout::OfHeader(header, dirServer);
    const ExportLayout byNames = ExportLayout::ByNames(HeaderNames(header, ','), ',');
    EXPECT_FALSE(byPosition.ReadsByNames());
    for (const Contact& contact : SampleContacts()) {
      std::string bytes = MakeExport(shape, {contact});
      std::string line = bytes.substr(header.size() + 2, bytes.size() - header.size() - 4);
      std::string line2 = line;
      fieldtyp a, b;
      ScanContactLine(line, a, byPosition);
      ScanContactLine(line2, b, byNames);
      EXPECT_EQ(Posted(a).email, Posted(b).email);
      EXPECT_EQ(Posted(a).fields, Posted(b).fields);
      EXPECT_EQ(Posted(a).display, Posted(b).display);
    }
  }
}

TEST(Reading, ByNamesOnlyALineWithoutAnyValueIsSkipped) {
  const std::string bytes =
      "\"E-mail Address\",\"First Name\"\r\n"
      "\"a@b.c\",\"Al\"\r\n"   // 13 bytes: a contact all the same
      "\r\n"
      ",\r\n"
      "\"\",\"\"\r\n"
      ",Bo\r\n";
  std::vector<ExpectedEntry> entries = Read(bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].email, "a@b.c");
  EXPECT_EQ(entries[0].display, " Al ");
  EXPECT_EQ(entries[1].email, "");
  EXPECT_EQ(entries[1].display, " Bo ");
}

// How a header line is told: by position or by names, and the separator.
TEST(Layout, FromTheHeaderLine) {
  using Renames = std::vector<std::pair<int, std::string>>;
  auto header = [](std::vector<std::string> names, const Renames& renames) {
    for (const auto& r : renames) names[static_cast<std::size_t>(r.first)] = r.second;
    return HeaderOf(Shape(names));
  };
  const std::vector<std::string> o98 = Outlook98Columns(true), o98Short = Outlook98Columns(false);
  std::vector<std::string> few = {"Job Title", "Title", "E-mail Address", "Title"};
  const struct {
    const char* name;
    std::string header;
    bool dirServer;
    bool byName;
    int emailColumn, titleColumn, jobTitleColumn;
  } cases[] = {
      {"Outlook 98", header(o98, {}), true, false, 56, 0, 7},
      {"Outlook 98 without the directory server column", header(o98Short, {}), false, false, 55,
       0, 7},
      {"no address column: position", header(o98, {{56, "Mail"}}), true, false, 56, 0, 7},
      {"names differ in case: position", header(o98, {{56, "E-Mail Address"}}), true, false, 56,
       0, 7},
      {"the address elsewhere: names", header(o98, {{56, "Mail"}, {57, "E-mail Address"}}), true,
       true, 57, 0, 7},
      {"the address at 56 without the flag: names", header(o98, {{55, "Directory"}}), false, true,
       56, 0, 7},
      {"no address column, names elsewhere: position",
       header(o98, {{56, "Mail"}, {0, "Job Title"}, {7, "Title"}}), true, false, 56, 0, 7},
      {"a German address column in Outlook 98's place: position",
       header(o98, {{56, "E-Mail-Adresse"}, {0, "Position"}}), true, false, 56, 0, 7},
      {"a French address column elsewhere: names",
       header(o98, {{56, "Mail"}, {60, "Adresse de messagerie"}}), true, true, 60, 0, 7},
      {"a German directory server column sets no flag: names",
       header(o98, {{55, "Verzeichnisserver"}, {56, "E-Mail-Adresse"}}), false, true, 56, 0, 7},
      {"a later Outlook", HeaderOf(Shape(LaterOutlookColumns())), true, true, 57, 0, 7},
      {"the wizard's columns, the first of a name wins", HeaderOf(Shape(few)), false,
       true, 2, 1, 0},
      {"a bare header", "Job Title,E-mail Address", false, true, 1, -1, 0},
      {"a short header without an address column: names", "Title;Job Title", false, true, -1,
       0, 1},
      {"French: Titre first is the title, any other the job title",
       "Titre,Pr\xC3\xA9nom,Nom,Titre,Adresse de messagerie", false, true, 4, 0, 3},
      {"French: Titre elsewhere only", "Nom,Titre,Titre", false, true, -1, -1, 1},
      {"names trimmed of spaces at both ends", "\" Title \",  Job Title,E-mail Address  ", false,
       true, 2, 0, 1},
      {"a name is never part of another: Chinese Title and Suffix",
       "\xE8\x8B\xB1\xE6\x96\x87\xE7\xA7\xB0\xE8\xB0\x93,\xE7\xA7\xB0\xE8\xB0\x93", false,
       true, -1, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportLayout layout = ExportLayout::OfHeader(c.header, c.dirServer);
    EXPECT_TRUE(layout.Recognised());
    EXPECT_EQ(layout.ReadsByNames(), c.byName);
    EXPECT_EQ(layout.ColumnOf(56), c.emailColumn);
    EXPECT_EQ(layout.ColumnOf(0), c.titleColumn);
    EXPECT_EQ(layout.ColumnOf(7), c.jobTitleColumn);
    EXPECT_FALSE(layout.AwaitsContactLines());
  }
  // The Chinese Suffix after its Title.
  EXPECT_EQ(ExportLayout::OfHeader(cases[std::size(cases) - 1].header, false).ColumnOf(4), 1);
}

// The e-mail block after the address: Outlook 98's line reads it in the
// slots it always filled, no more values than before; any other export's
// columns go to slots of their own.
TEST(Layout, TheEmailBlockBesideTheAddress) {
  auto layoutOf = [](const std::vector<std::string>& names, bool dirServer) {
    return ExportLayout::OfHeader(HeaderOf(Shape(names)), dirServer);
  };
  using S = EmailBlockSlots;
  const struct {
    const char* name;
    ExportLayout layout;
    EmailBlockSlots slots;
    std::size_t columnsRead;
  } cases[] = {
      {"Outlook 98, no header", ExportLayout::Outlook98(true), S{-1, 57, 58, -1, 60, -1}, 76},
      {"Outlook 98 without Directory Server, no header", ExportLayout::Outlook98(false),
       S{-1, 57, 58, -1, 60, -1}, 75},
      {"the fixtures' Outlook 98, type columns named", layoutOf(Outlook98Columns(true), true),
       S{57, 58, 59, 60, 62, 63}, 76},
      {"the same without Directory Server", layoutOf(Outlook98Columns(false), false),
       S{57, 58, 59, 60, 62, 63}, 75},
      {"Outlook 2000's 87 columns", layoutOf(Outlook2000Columns(true), true),
       S{-1, 57, 58, -1, 60, -1}, 76},
      {"a later Outlook", layoutOf(LaterOutlookColumns(), false), S{76, 77, 78, 79, 80, 81}, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EmailBlockSlots& got = c.layout.EmailBlock();
    EXPECT_EQ(got.type, c.slots.type);
    EXPECT_EQ(got.displayName, c.slots.displayName);
    EXPECT_EQ(got.address2, c.slots.address2);
    EXPECT_EQ(got.type2, c.slots.type2);
    EXPECT_EQ(got.address3, c.slots.address3);
    EXPECT_EQ(got.type3, c.slots.type3);
    EXPECT_EQ(c.layout.ColumnsRead(), c.columnsRead);
  }
  // A later Outlook's block, from its names or its places after the address.
  const ExportLayout later = layoutOf(LaterOutlookColumns(), false);
  std::vector<std::string> renamed = LaterOutlookColumns();
  for (int column = 58; column <= 65; ++column) renamed[static_cast<std::size_t>(column)] = "?";
  const ExportLayout placed = layoutOf(renamed, false);
  for (int slot : {slots::kEmailType, slots::kEmailDisplayName, slots::kEmail2Address,
                   slots::kEmail2Type, slots::kEmail3Address, slots::kEmail3Type}) {
    EXPECT_EQ(later.ColumnOf(slot), placed.ColumnOf(slot)) << "slot " << slot;
    EXPECT_GE(later.ColumnOf(slot), 58) << "slot " << slot;
  }
  EXPECT_EQ(later.ColumnOf(slots::kEmail3Type), 64);
}

// A header too short for Outlook 98's that names none of the program's
// columns, in any language, is not read at all: its values would land in
// the wrong fields.
TEST(Layout, AShortHeaderOfUnknownNamesIsNotRecognised) {
  for (const char* header : {"Name;Mail", "", "\"\"", "Nom complet,Courriel",
                             "Title Name,Mail Address", "E-mail,Phone"}) {
    SCOPED_TRACE(header);
    const ExportLayout layout = ExportLayout::OfHeader(header, false);
    EXPECT_FALSE(layout.Recognised());
    EXPECT_EQ(layout.ColumnsRead(), 0u);
  }
}

// Nor is one whose only known names are the e-mail block's types and
// display name: no contact's name or address would be read.
TEST(Layout, AShortHeaderOfAddressTypesAndDisplayNamesIsNotRecognised) {
  for (const char* header : {"Nickname,E-mail Type", "E-mail Display Name,E-mail 2 Type",
                             "E-Mail-Typ;E-Mail: Angezeigter Name"}) {
    SCOPED_TRACE(header);
    EXPECT_FALSE(ExportLayout::OfHeader(header, false).Recognised());
  }
  EXPECT_TRUE(ExportLayout::OfHeader("Nickname,E-mail Type,E-mail 2 Address", false).Recognised());
}

// Outlook 98's export is told by its number of columns: 75 (the line
// scanner's values) to 87 (Outlook 2000's, "Directory Server" included;
// Outlook 98 and 2000 write 86 or 87). A translated one has names the
// program does not know, so the count alone decides.
TEST(Layout, Outlook98sNumbersOfColumns) {
  auto unknown = [](int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Spalte " + std::to_string(i));
    return names;
  };
  std::vector<std::string> oneMore = Outlook2000Columns(true);
  oneMore.push_back("User 5");
  enum ReadAs { kNot, kByPosition, kByNames };
  const struct {
    const char* name;
    std::vector<std::string> columns;
    bool dirServer;
    ReadAs read;
  } cases[] = {
      {"74 unknown names", unknown(74), false, kNot},
      {"75 unknown names", unknown(75), false, kByPosition},
      {"87 unknown names", unknown(87), false, kByPosition},
      {"88 unknown names: a later Outlook", unknown(88), false, kByNames},
      {"Outlook 2000's 86 columns", Outlook2000Columns(false), false, kByPosition},
      {"Outlook 2000's 87 columns", Outlook2000Columns(true), true, kByPosition},
      {"Outlook 2000's and one more: a later Outlook", oneMore, true, kByNames},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportLayout layout = ExportLayout::OfHeader(HeaderOf(Shape(c.columns)), c.dirServer);
    EXPECT_EQ(layout.Recognised(), c.read != kNot);
    if (c.read == kNot) continue;
    EXPECT_EQ(layout.ReadsByNames(), c.read == kByNames);
    if (c.read == kByPosition) {
      EXPECT_EQ(layout.ColumnOf(56), c.dirServer ? 56 : 55);
    }
  }
}

TEST(Layout, SeparatorFromTheHeaderLine) {
  const struct {
    const char* header;
    char separator;
  } cases[] = {
      {"\"a\",\"b\"", ','},        {"\"a\"\t\"b\"", '\t'},   {"a;b", ';'},
      {"a\tb;c", '\t'},            {"a;b,c", ','},           {"\"a,b\"\t\"c\"", '\t'},
      {"\"a\tb\";\"c\"", ';'},     {"\"a;b\"", ','},         {"", ','},
      {"\xEF\xBB\xBF" "a;b", ';'},
  };
  for (const auto& c : cases) EXPECT_EQ(SeparatorOf(c.header), c.separator) << c.header;
}

// A later Outlook's export, in any language: each slot from its name where
// the header has it, else the first 48 columns where English has them, else
// the address from the column before the address type.
TEST(Layout, LaterOutlookInAnyLanguage) {
  using Renames = std::vector<std::pair<int, std::string>>;
  auto header = [](std::vector<std::string> names, const Renames& renames) {
    for (const auto& r : renames) names[static_cast<std::size_t>(r.first)] = r.second;
    return HeaderOf(Shape(names));
  };
  // A language no table has: every name unknown.
  std::vector<std::string> unknown;
  for (int i = 0; i < 92; ++i) unknown.push_back("Kolumn " + std::to_string(i));
  const std::vector<std::string> german = GermanLaterOutlookColumns();
  const struct {
    const char* name;
    std::string header;
    bool awaits;
    int street, phone, email, office, orgId;
  } cases[] = {
      {"English", HeaderOf(Shape(LaterOutlookColumns())), false, 8, 31, 57, 78, 79},
      {"German", HeaderOf(Shape(german)), false, 8, 31, 56, 55, 77},
      {"German, its address column 82", header(german, {{56, "x"}, {82, "E-Mail-Adresse"}}),
       false, 8, 31, 82, 55, 77},
      {"no table's language", HeaderOf(Shape(unknown)), true, 8, 31, -1, -1, -1},
      {"damaged names keep their places", header(german, {{8, "Stra\xEF\xBF\xBD" "e"},
                                                          {31, "Telefon gesch\xEF\xBF\xBD" "ftlich"}}),
       false, 8, 31, 56, 55, 77},
      {"a name elsewhere wins over the place", header(unknown, {{20, "Business Street"}}), true,
       20, 31, -1, -1, -1},
      {"Italian Outlook 2003's own names",
       header(unknown, {{8, "Via (uff.)"}, {68, "Numero ID organizzativo"},
                        {71, "Indirizzo posta elettronica"}, {87, "Ubicazione ufficio"}}),
       false, 8, 31, 71, 87, 68},
      {"95 columns", header(std::vector<std::string>(95, "?"), {{86, "E-mail Address"}}), false,
       8, 31, 86, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportLayout layout = ExportLayout::OfHeader(c.header, false);
    EXPECT_TRUE(layout.Recognised());
    EXPECT_TRUE(layout.ReadsByNames());
    EXPECT_EQ(layout.AwaitsContactLines(), c.awaits);
    EXPECT_EQ(layout.ColumnOf(8), c.street);
    EXPECT_EQ(layout.ColumnOf(31), c.phone);
    EXPECT_EQ(layout.ColumnOf(56), c.email);
    EXPECT_EQ(layout.ColumnOf(73), c.office);
    EXPECT_EQ(layout.ColumnOf(74), c.orgId);
    EXPECT_EQ(layout.ColumnOf(55), -1) << "a later Outlook's directory server is never read";
  }
}

// The address type column of a later Outlook's export whose header does
// not name the address: the lowest column from the 48th on that holds
// exactly SMTP or EX in some contact line.
TEST(Layout, TheAddressStandsBeforeTheLowestTypeColumn) {
  std::vector<std::string> unknown;
  for (int i = 0; i < 92; ++i) unknown.push_back("Kolumn " + std::to_string(i));
  const std::string header = HeaderOf(Shape(unknown));
  // A line of `values` values, with `type` at `column`.
  auto line = [](std::vector<std::pair<int, const char*>> types, int values = 92) {
    std::string text;
    for (int i = 0; i < values; ++i) {
      const char* value = "x";
      for (const auto& t : types)
        if (t.first == i) value = t.second;
      text += std::string(i ? "," : "") + "\"" + value + "\"";
    }
    return text;
  };
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int email;
  } cases[] = {
      {"SMTP at 52", {line({{52, "SMTP"}})}, 51},
      {"EX at 83", {line({{83, "EX"}})}, 82},
      {"the lowest of all lines", {line({{86, "SMTP"}}), line({{52, "SMTP"}}), line({{70, "EX"}})}, 51},
      {"E-mail Type and E-mail 2 Type both set", {line({{58, "SMTP"}, {61, "SMTP"}})}, 57},
      {"an Exchange address with an SMTP second",
       {line({{61, "SMTP"}}), line({{58, "EX"}, {61, "SMTP"}, {64, "SMTP"}})}, 57},
      {"a short line", {line({{60, "SMTP"}}, 61)}, 59},
      {"before column 48 says nothing", {line({{30, "SMTP"}, {47, "EX"}, {58, "SMTP"}})}, 57},
      {"exactly: smtp, FAX, SMTP2 say nothing",
       {line({{50, "smtp"}, {51, "FAX"}, {52, "SMTP2"}, {53, " SMTP"}})}, -1},
      {"no contact line", {}, -1},
      // A quote typed before a value joins it to the next: the values after
      // it move a column down.
      {"a line with quotes out of place only where no other holds a type",
       {"\"" + line({{0, ""}, {58, "SMTP"}}), line({{58, "SMTP"}})}, 57},
      {"a line with quotes out of place alone", {"\"" + line({{0, ""}, {58, "SMTP"}})}, 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportLayout layout = ExportLayout::OfHeader(header, false);
    ASSERT_TRUE(layout.AwaitsContactLines());
    for (const std::string& l : c.lines) layout.LookAt(l);
    layout.Settle();
    EXPECT_FALSE(layout.AwaitsContactLines());
    EXPECT_EQ(layout.ColumnOf(56), c.email);
    EXPECT_EQ(layout.ColumnOf(8), 8);
  }
}

}  // namespace
