// The exports users hold, read as the import loop reads them: the copy pass
// into the scratch file, the header line telling the layout, every contact
// line scanned into the record; then what the writer would post from it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "addressbook/fieldmap.h"
#include "export/layout.h"
#include "export/scanner.h"
#include "platform/ioresult.h"
#include "tests/support/exportkinds.h"
#include "tests/support/readexport.h"

namespace {

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "cardferry_" +
         testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// Outlook's own shape of an export with these columns.
ExportShape Shape(const std::vector<std::string>& columns) {
  ExportShape shape;
  shape.columns = columns;
  return shape;
}

// The header line of an export of that shape.
std::string HeaderOf(const ExportShape& shape) {
  std::string bytes = MakeExport(shape, {});
  return bytes.substr(0, bytes.size() - shape.lineEnd.size());
}

// The entry the writer makes of a scanned record.
ExpectedEntry Posted(const fieldtyp& record) {
  ExpectedEntry entry;
  entry.display = DisplayName(record);
  entry.email = record[kEmailSlot];
  for (const FieldMapRow& row : kFieldMap)  // the names are plain ASCII
    entry.fields.emplace_back(std::string(row.name, row.name + row.nameLength), record[row.slot]);
  return entry;
}

// The export through the copy pass and the import loop, less the posting.
std::vector<ExpectedEntry> Read(const std::string& exportBytes) {
  const std::string exportPath = TempPath("export.csv"), scratchPath = TempPath("pvcnvt.cvt");
  std::ofstream(exportPath, std::ios::binary) << exportBytes;
  platform::IOResult();
  CopyExport(exportPath, scratchPath);
  std::vector<ExpectedEntry> entries;
  fieldtyp record;
  EXPECT_GE(ReadContactLines(scratchPath, record,
                             [&](const fieldtyp& r) { entries.push_back(Posted(r)); }),
            0);
  EXPECT_EQ(platform::IOResult(), 0);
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

TEST(Reading, AUtf8MarkBeforeTheHeaderHidesNoName) {
  for (const ExportKind& kind : ExportKinds()) {
    SCOPED_TRACE(kind.name);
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
    EXPECT_FALSE(byPosition.ByName());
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
      {"a later Outlook", HeaderOf(Shape(LaterOutlookColumns())), true, true, 57, 0, 7},
      {"the wizard's columns, the first of a name wins", HeaderOf(Shape(few)), false,
       true, 2, 1, 0},
      {"a bare header", "Job Title,E-mail Address", false, true, 1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportLayout layout = ExportLayout::OfHeader(c.header, c.dirServer);
    EXPECT_EQ(layout.ByName(), c.byName);
    EXPECT_EQ(layout.ColumnOf(56), c.emailColumn);
    EXPECT_EQ(layout.ColumnOf(0), c.titleColumn);
    EXPECT_EQ(layout.ColumnOf(7), c.jobTitleColumn);
    EXPECT_FALSE(layout.AwaitsContactLine());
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

// A later Outlook's export in another language is told by its 92 columns,
// none of a known name, and an address type in column 58.
TEST(Layout, LaterOutlookInAnotherLanguage) {
  const std::string german = HeaderOf(Shape(GermanLaterOutlookColumns()));
  std::vector<std::string> oneKnown = GermanLaterOutlookColumns();
  oneKnown[3] = "Last Name";
  std::vector<std::string> ninetyOne = GermanLaterOutlookColumns();
  ninetyOne.pop_back();

  ExportLayout layout = ExportLayout::OfHeader(german, false);
  EXPECT_TRUE(layout.AwaitsContactLine());
  EXPECT_EQ(layout.ColumnOf(56), 55) << "by position until told";
  EXPECT_FALSE(ExportLayout::OfHeader(HeaderOf(Shape(oneKnown)), false)
                   .AwaitsContactLine());
  EXPECT_FALSE(ExportLayout::OfHeader(HeaderOf(Shape(ninetyOne)), false)
                   .AwaitsContactLine());

  auto lineWithType = [](const std::string& type) {
    std::string line;
    for (int i = 0; i < 92; ++i) line += std::string(i ? "," : "") + (i == 58 ? type : "x");
    return line;
  };
  // The types of the contact lines in their order; the later layout is
  // taken once one of them is an address type Outlook writes untranslated.
  const struct {
    std::vector<const char*> types;
    bool settles;
    int emailColumn;
  } cases[] = {{{"SMTP"}, true, 57},
               {{"EX"}, true, 57},
               {{"", "FAX", "SMTP"}, true, 57},
               {{"X400", "EX"}, true, 57},
               {{"smtp"}, false, 55},
               {{"X400", "FAX"}, false, 55},
               {{"", ""}, false, 55}};
  for (const auto& c : cases) {
    ExportLayout l = ExportLayout::OfHeader(german, false);
    bool settled = false;
    for (const char* type : c.types) settled = l.Settle(lineWithType(type)) || settled;
    SCOPED_TRACE(testing::PrintToString(c.types));
    EXPECT_EQ(settled, c.settles);
    EXPECT_EQ(l.AwaitsContactLine(), !c.settles);
    EXPECT_EQ(l.ColumnOf(56), c.emailColumn);
  }
  ExportLayout later = ExportLayout::OfHeader(german, false);
  later.Settle(lineWithType("SMTP"));
  EXPECT_EQ(later.ColumnOf(73), 78) << "Office Location";
  EXPECT_EQ(later.ColumnOf(74), 79) << "Organizational ID Number";
  EXPECT_EQ(later.ColumnOf(14), 14) << "Business Country/Region";
}

}  // namespace
