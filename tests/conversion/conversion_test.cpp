// A conversion from the Convert click to the last entry, in a real main
// window, against the stand-in mail client: what the user sees and what the
// address book then holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "addressbook/fieldmap.h"
#include "app/globals.h"
#include "tests/conversion/diskfaults.h"
#include "tests/conversion/harness.h"
#include "tests/support/exportkinds.h"
#include "tests/support/files.h"
#include "tests/support/outlook.h"
#include "tests/support/usertexts.h"

namespace {

using namespace column;

const std::vector<std::string> kCompleteRunCaptions = {
    usertext::kRemoving,    usertext::kClosingTemp, usertext::kPreparing,
    usertext::kOpeningTemp, usertext::kPosting,     usertext::kDone};

using usertext::kFieldNames;
static_assert(usertext::kFieldNameCount == kFieldCount, "a field name for every row of the field table");

std::string Export(const std::vector<std::string>& contactLines, bool withDirectoryServer = true) {
  std::string bytes = OutlookHeader(withDirectoryServer) + "\r\n";
  for (const std::string& line : contactLines) bytes += line + "\r\n";
  return bytes;
}

std::string SimpleContact(const std::string& first, const std::string& last) {
  return OutlookLine({{kFirst, first}, {kLast, last}, {kEmail, first + "@example.com"},
                      {kPhone, "555-0100"}, {kDepartment, "Sales"}});
}

class Conversion : public testing::Test {
 protected:
  // Writes the export and remembers its bytes, which no run may change.
  std::string WriteExport(const std::string& bytes, const std::string& name = "contacts.csv") {
    std::string path = h.Path(name);
    WriteBytes(path, bytes);
    exports_[path] = bytes;
    return path;
  }
  void TearDown() override {
    for (const auto& e : exports_) EXPECT_EQ(ReadBytes(e.first), e.second) << e.first << " changed";
  }

  ConversionHarness h;
  std::map<std::string, std::string> exports_;
};

TEST_F(Conversion, PostsEachContactWithItsNameAddressAndFields) {
  // Accented letters of code page 1252, a line break inside an address, an
  // escaped quote in a company name, a contact without a middle name.
  const std::string ann = OutlookLine({
      {kTitle, "Dr."}, {kFirst, "Ann"}, {kMiddle, "B."}, {kLast, "Lee"}, {kSuffix, "Jr."},
      {kCompany, "The \"Best\" Co, Ltd"}, {kDepartment, "R\xE9seau"},
      {kJobTitle, "Chef de cuisine \xE0 Gen\xE8ve"},
      {kStreet, "1, Main Road\r\nSuite 4"}, {kCity, "Z\xFCrich"}, {kState, "ZH"},
      {kZip, "8001"}, {kCountry, "Switzerland"}, {kFax, "555-0101"}, {kPhone, "555-0102 (\x80 r\xE9" "ception)"},
      {kHomePhone, "555-0103"}, {kMobile, "555-0104"}, {kEmail, "ann@example.com"},
      {kMailStop, "MS 12"}, {kEmployeeId, "E-7"}});
  const std::string bob = OutlookLine({{kFirst, "Bob"}, {kLast, "Smith"}, {kEmail, "bob@example.com"}});
  std::string path = WriteExport(Export({ann, bob}));

  RunOutcome run = h.Convert(path);

  EXPECT_TRUE(run.boxes.empty());
  EXPECT_FALSE(run.closeRequested);
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 2u);

  const StoredEntry& a = entries[0];
  EXPECT_EQ(a.display, "Dr. Ann B. Lee Jr.");
  EXPECT_EQ(a.email, "ann@example.com");
  const std::vector<std::pair<std::string, std::string>> annFields = {
      {"Title", "Chef de cuisine \xE0 Gen\xE8ve"}, {"First Name", "Ann"}, {"Last Name", "Lee"},
      {"Organization", "The \"Best\" Co, Ltd"}, {"Department", "R\xE9seau"},
      {"Address", "1, Main RoadSuite 4"}, {"City", "Z\xFCrich"}, {"State", "ZH"},
      {"ZIP Code", "8001"}, {"Country", "Switzerland"}, {"Office Phone Number", "555-0102 (\x80 r\xE9" "ception)"},
      {"Phone Number", "555-0102 (\x80 r\xE9" "ception)"}, {"Fax Number", "555-0101"},
      {"Cellular Phone Number", "555-0104"}, {"Employee ID", "E-7"},
      {"Home Phone Number", "555-0103"}, {"Mail Stop", "MS 12"}};
  EXPECT_EQ(a.fields, annFields);

  const StoredEntry& b = entries[1];
  EXPECT_EQ(b.display, " Bob Smith");
  EXPECT_EQ(b.email, "bob@example.com");
  ASSERT_EQ(b.fields.size(), kFieldCount);
  EXPECT_EQ(b.Field("First Name"), "Bob");
  EXPECT_EQ(b.Field("Title"), "");

  // The scratch file beside the export: the line break inside the quotes gone.
  std::string scratch = ReadBytes(h.Path("pvcnvt.cvt"));
  EXPECT_EQ(scratch.find("1, Main Road\r\nSuite"), std::string::npos);
  EXPECT_NE(scratch.find("1, Main RoadSuite 4"), std::string::npos);
}

TEST_F(Conversion, ReadsTheLayoutWithoutTheDirectoryServerColumn) {
  std::string line = OutlookLine({{kFirst, "Cy"}, {kLast, "Young"}, {kEmail, "cy@example.com"},
                                  {kMailStop, "M1"}, {kEmployeeId, "42"}},
                                 /*withDirectoryServer=*/false);
  RunOutcome run = h.Convert(WriteExport(Export({line}, false)));
  EXPECT_TRUE(run.boxes.empty());
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].email, "cy@example.com");
  EXPECT_EQ(entries[0].Field("Mail Stop"), "M1");
  EXPECT_EQ(entries[0].Field("Employee ID"), "42");
}

TEST_F(Conversion, OneContactIsThirtySixCallsInOrder) {
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("Ann", "Lee")})));
  ASSERT_TRUE(run.boxes.empty());

  std::vector<Json> calls = h.Invokes();
  struct Expected {
    const char* object;
    const char* member;
    int flags;
    std::vector<std::pair<std::string, std::string>> args;  // vt, value; rgvarg order
  };
  std::vector<Expected> expected = {
      {"session", "Login", 1, {}},
      {"session", "RootAccount", 3, {}},
      {"account", "AddressBooks", 3, {}},
      {"books", "Add", 1, {{"BSTR", "from Outlook"}}},
      {"book", "AddressBookEntries", 3, {}},
      {"entries", "Add", 1, {{"BSTR|BYREF", "Ann@example.com"}, {"BSTR|BYREF", " Ann Lee"}}},
  };
  const std::map<std::string, std::string> values = {
      {"First Name", "Ann"}, {"Last Name", "Lee"}, {"Department", "Sales"},
      {"Office Phone Number", "555-0100"}, {"Phone Number", "555-0100"}};
  for (const char* name : kFieldNames) {
    auto v = values.find(name);
    expected.push_back({"entry", "Fields", 3, {}});
    expected.push_back({"fields", "add", 1,
                        {{"BSTR|BYREF", v == values.end() ? "" : v->second}, {"I4", "1"}, {"BSTR", name}}});
  }
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ": " + expected[i].member);
    EXPECT_EQ(calls[i]["object"].text, expected[i].object);
    EXPECT_EQ(calls[i]["member"].text, expected[i].member);
    EXPECT_EQ(calls[i]["flags"].Int(), expected[i].flags);
    const Json& args = calls[i]["args"];
    ASSERT_EQ(args.items.size(), expected[i].args.size());
    for (std::size_t a = 0; a < args.items.size(); ++a) {
      EXPECT_EQ(args[a]["vt"].text, expected[i].args[a].first);
      const Json& value = args[a]["value"];
      std::string got = value.type == Json::Type::kNumber ? std::to_string(value.Int()) : value.text;
      EXPECT_EQ(got, expected[i].args[a].second);
      if (expected[i].args[a].first.compare(0, 4, "BSTR") == 0) {
        EXPECT_EQ(value.type, Json::Type::kString) << "an empty text goes as an empty BSTR, never a null one";
      }
    }
  }
  // Every call looks its member up anew: one name look-up per Invoke.
  int lookups = 0;
  for (const Json& line : h.Journal()) lookups += line["call"].text == "GetIDsOfNames";
  EXPECT_EQ(lookups, static_cast<int>(calls.size()));
}

TEST_F(Conversion, CompleteRunShowsEachStepAndEndsIdle) {
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("Ann", "Lee")})));
  EXPECT_EQ(run.captions, kCompleteRunCaptions);
  EXPECT_FALSE(h.FormBusy());
  EXPECT_EQ(Form1->Cursor(), forms::crDefault);
}

TEST_F(Conversion, SecondRunOpensTheSessionAgainAndFindsTheBook) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  RunOutcome first = h.Convert(path);
  RunOutcome second = h.Convert(path);
  EXPECT_EQ(second.captions, kCompleteRunCaptions);
  EXPECT_TRUE(second.boxes.empty());

  // The second run logs in again, tries to create the book, is refused, and
  // looks it up by name: both contacts land in the one book.
  std::vector<std::string> sessionCalls;
  for (const Json& call : h.Invokes())
    if (call["object"].text != "entries" && call["object"].text != "entry" &&
        call["object"].text != "fields" && call["object"].text != "book")
      sessionCalls.push_back(call["member"].text + (call["hr"].text == "0x00000000" ? "" : "!"));
  EXPECT_EQ(sessionCalls, (std::vector<std::string>{"Login", "RootAccount", "AddressBooks", "Add",
                                                    "Login", "RootAccount", "AddressBooks", "Add!",
                                                    "AddressBooks", "item"}));
  Store store = h.StoreNow();
  EXPECT_EQ(store.books.size(), 1u);
  EXPECT_EQ(store.EntriesOf("from Outlook").size(), 2u);
}

TEST_F(Conversion, SkipsShortLinesAndNeverPostsTheHeader) {
  // The header is itself a long contact-like line; 20-byte lines are skipped,
  // 21-byte ones posted; the last line has no line end.
  std::string header = OutlookLine({{kFirst, "Header"}, {kEmail, "header@example.com"}});
  std::string bytes = header + "\r\n" + std::string(20, 'x') + "\r\n\r\n" +
                      "\"Mr\",\"Al\",\"\",\"Bo\",\"\"\r\n" +      // 20 bytes
                      "\"Mr\",\"Al\",\"\",\"Bob\",\"\"\r\n" +     // 21 bytes
                      "\"\",\"Cyd\",\"\",\"Dorn\",\"\"";
  RunOutcome run = h.Convert(WriteExport(bytes));
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].display, "Mr Al Bob");
  EXPECT_EQ(entries[1].display, " Cyd Dorn");
}

TEST_F(Conversion, HeaderSetsTheOptionalColumnOnlyByAnExactMatch) {
  // 76 values; with the optional column the e-mail address is the 57th
  // value, without it the 56th.
  std::string line;
  for (int i = 0; i < kColumnsWithDirectoryServer; ++i) {
    std::string value = i == kDirectoryServer ? "directory.example" : i == kEmail ? "ann@example.com" : "";
    line += (i ? ",\"" : "\"") + value + "\"";
  }
  // Outlook 98's header with its directory server column named otherwise,
  // and without the address column's name, so that it is read by position.
  auto header = [](const std::string& name) {
    std::string text = OutlookHeader();
    for (auto rename : {std::make_pair(std::string("Directory Server"), name),
                        std::make_pair(std::string("E-mail Address"), std::string("E-mail"))}) {
      const std::string column = "\"" + rename.first + "\"";
      text.replace(text.find(column), column.size(), "\"" + rename.second + "\"");
    }
    return text;
  };
  struct Case {
    std::string header;
    const char* email;
  } cases[] = {
      {header("Directory Server"), "ann@example.com"},
      {header("Old Directory Servers"), "ann@example.com"},
      {header("directory server"), "directory.example"},
      {header("Directory  Server"), "directory.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.substr(c.header.find("ren\",") + 5, 30));
    std::string path = WriteExport(c.header + "\r\n" + line + "\r\n");
    RunOutcome run = h.Convert(path);
    ASSERT_TRUE(run.boxes.empty());
    std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().email, c.email);
  }
}

// The exports users hold: a later Outlook's, a spreadsheet's re-save, the
// tab-separated export, the wizard's own columns, LF line ends. Each posts
// entries whose address and fields are those of their named columns.
TEST_F(Conversion, EveryKindOfExportPostsTheValuesOfItsNamedColumns) {
  const std::vector<Contact> contacts = SampleContacts();
  int kindNumber = 0;
  for (const ExportKind& kind : ExportKinds()) {
    SCOPED_TRACE(kind.name);
    std::string name = "kind" + std::to_string(++kindNumber) + ".csv";
    // The book holds the entries of the kinds before; this run adds its own.
    const std::size_t before = h.StoreNow().EntriesOf("from Outlook").size();
    RunOutcome run = h.Convert(WriteExport(MakeExport(kind.shape, contacts), name));
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.finalCaption, usertext::kDone);
    std::vector<StoredEntry> entries =
        h.StoreNow(kind.shape.utf8 ? StoreTexts::Utf8 : StoreTexts::Ansi).EntriesOf("from Outlook");
    ASSERT_EQ(entries.size(), before + contacts.size());
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(before));
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      SCOPED_TRACE("contact " + std::to_string(i + 1));
      const ExpectedEntry want = EntryOf(contacts[i], kind.shape);
      EXPECT_EQ(entries[i].display, want.display);
      EXPECT_EQ(entries[i].email, want.email);
      EXPECT_EQ(entries[i].fields, want.fields);
    }
  }
}

// Damaged exports through the window: the entries a spreadsheet would show,
// and one warning that names the export's lines.
TEST_F(Conversion, DamagedExportsPostWhatTheyHoldAndSaySoOnce) {
  auto contact = [](int k, const std::string& street) {
    const std::string n = std::to_string(k);
    return OutlookLine({{kFirst, "Ann" + n}, {kLast, "Lee"}, {kEmail, "ann" + n + "@example.com"},
                        {kStreet, street}, {kCompany, "Acme"}, {kPhone, "555-010" + n}});
  };
  std::vector<std::string> lines;
  for (int k = 1; k <= 4; ++k) lines.push_back(contact(k, "1 Main\r\nSuite " + std::to_string(k)));
  std::string withBreaks = Export(lines);
  // A stray quote opens the continuation of the first contact's street: an
  // ordinary character inside it.
  const std::string suite = "\r\nSuite 1\"", acme = "\"Acme\"";
  std::string strayQuote = withBreaks;
  strayQuote.replace(strayQuote.find(suite), suite.size(), "\r\n\"Suite 1\"");
  // Saved again by a spreadsheet, quotes only where a value needs them (none
  // here), and a quote typed before the second contact's first name: it
  // would open a value that takes in the contact lines after it.
  std::string resaved = OutlookHeader() + "\r\n";
  for (int k = 1; k <= 4; ++k) {
    std::string line = contact(k, "1 Main");
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    resaved += (k == 2 ? "\"" : "") + line + "\r\n";
  }
  // A quote too many inside the last contact's company.
  std::string innerQuote = withBreaks;
  innerQuote.replace(innerQuote.rfind(acme), acme.size(), "\"Ac\"me\"");
  const struct {
    const char* name;
    std::string bytes;
    std::size_t entries;
    std::string warning;
    std::string firstStreet, lastCompany;
  } cases[] = {
      {"well formed", withBreaks, 4, "", "1 MainSuite 1", "Acme"},
      {"a stray quote in a value that spans lines", strayQuote, 4, usertext::StrayQuote(3),
       "1 Main\"Suite 1", "Acme"},
      {"a quote inside a value", innerQuote, 4, usertext::OutOfPlace(8), "1 MainSuite 1",
       "Acme\""},
      {"a stray quote before a bare value", resaved, 4, usertext::StrayQuote(3), "1 Main", "Acme"},
      {"a header alone", OutlookHeader() + "\r\n", 0, usertext::kNoContactLines, "", ""},
      {"an empty export", "", 0, usertext::kNoContactLines, "", ""},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = h.StoreNow().EntriesOf("from Outlook").size();
    RunOutcome run = h.Convert(WriteExport(c.bytes, "damaged" + std::to_string(++number) + ".csv"));
    if (c.warning.empty()) {
      EXPECT_TRUE(run.boxes.empty());
    } else {
      ASSERT_EQ(run.boxes.size(), 1u);
      EXPECT_EQ(run.boxes[0].caption, usertext::kWarning);
      EXPECT_EQ(run.boxes[0].text, c.warning);
    }
    EXPECT_EQ(run.finalCaption, usertext::kDone);
    std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
    ASSERT_EQ(entries.size() - before, c.entries);
    if (c.entries == 0) continue;
    EXPECT_EQ(entries[before].Field("Address"), c.firstStreet);
    EXPECT_EQ(entries.back().Field("Organization"), c.lastCompany);
    EXPECT_EQ(entries.back().email, "ann4@example.com");
  }
}

// A short header that names none of an Outlook export's columns, in any
// language: its values would land in the wrong fields, so none is posted,
// and the user is told.
TEST_F(Conversion, AnExportOfUnknownColumnsPostsNothingAndSaysSo) {
  for (const char* bytes : {"Name;Mail\r\nAnn Lee;ann@example.org\r\n",
                            "Nom complet,Courriel\r\n\"Ann Lee\",\"ann@example.org\"\r\n"}) {
    SCOPED_TRACE(bytes);
    RunOutcome run = h.Convert(WriteExport(bytes));
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, usertext::kWarning);
    EXPECT_EQ(run.boxes[0].text, usertext::kColumnsNotRecognised);
    EXPECT_FALSE(run.closeRequested);
    EXPECT_EQ(run.finalCaption, usertext::kDone);
    EXPECT_FALSE(h.FormBusy());
    EXPECT_TRUE(h.StoreNow().EntriesOf("from Outlook").empty());
  }
}

// Ends of a run that show a message.
struct EarlyEnd {
  const char* name;
  const char* faults;
  const char* message;
  bool closes;
  bool scratchWritten;
};

void PrintTo(const EarlyEnd& c, std::ostream* os) { *os << c.name; }

class ConversionEnds : public Conversion, public testing::WithParamInterface<EarlyEnd> {};

TEST_P(ConversionEnds, ShowsItsMessageAndStopsThere) {
  const EarlyEnd& c = GetParam();
  h.SetFaults(c.faults);
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("Ann", "Lee")})));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kError);
  EXPECT_EQ(run.boxes[0].text, c.message);
  EXPECT_TRUE(run.boxes[0].errorIcon);
  EXPECT_EQ(run.closeRequested, c.closes);
  EXPECT_TRUE(run.captions.empty()) << "the caption stays as it was";
  EXPECT_FALSE(h.FormBusy());
  EXPECT_EQ(FileExists(h.Path("pvcnvt.cvt")), c.scratchWritten);
  EXPECT_TRUE(h.StoreNow().entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Automation, ConversionEnds,
    testing::Values(
        EarlyEnd{"creation", "factory.create=error", usertext::kNoSession, true, false},
        EarlyEnd{"login", "session.Login=error", usertext::kNoLogin, true, false},
        EarlyEnd{"login_hr", "session.Login=hr:80004005", usertext::kNoLogin, true, false},
        EarlyEnd{"book_add_and_item", "books.Add=error,books.item=error",
                 usertext::kNoBook, true, false},
        EarlyEnd{"books_twice", "account.AddressBooks=unknown",
                 usertext::kNoBook, true, false},
        EarlyEnd{"root_not_object", "session.RootAccount=notobject",
                 usertext::kNoBook, true, false}),
    [](const testing::TestParamInfo<EarlyEnd>& info) { return std::string(info.param.name); });

TEST_F(Conversion, BookCreationRefusedFallsBackToLookUpSilently) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  h.Convert(path);  // the book now exists
  h.SetFaults("books.Add=error");
  RunOutcome run = h.Convert(path);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  EXPECT_EQ(h.StoreNow().EntriesOf("from Outlook").size(), 2u);
}

TEST_F(Conversion, SecondBookOfTheSameNameBecomesTheTarget) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  h.Convert(path);
  h.SetEnv("POSTVANE_DUPLICATE_BOOKS", "1");
  h.Convert(path);
  Store store = h.StoreNow();
  ASSERT_EQ(store.books.size(), 2u);
  ASSERT_EQ(store.entries.size(), 2u);
  EXPECT_NE(store.entries[0].book, store.entries[1].book);
}

TEST_F(Conversion, ExportThatCannotBeOpenedChangesNothing) {
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing file", h.Path("missing.csv")},
      {"empty file name box", ""},
      {"missing file at a path over 259 characters", h.Path(std::string(260, 'a') + ".csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome run = h.Convert(c.path);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, usertext::kError);
    EXPECT_EQ(run.boxes[0].text, usertext::kCannotOpenExport);
    EXPECT_FALSE(run.closeRequested);
    EXPECT_TRUE(run.captions.empty());
  }
  EXPECT_TRUE(h.Journal().empty()) << "no automation step runs";
  EXPECT_TRUE(Program.ProgramDir.empty());
}

TEST_F(Conversion, ScratchFileThatCannotBeCreatedEndsTheProgram) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  ASSERT_TRUE(CreateDirectoryA(h.Path("pvcnvt.cvt").c_str(), nullptr));
  RunOutcome run = h.Convert(path);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, usertext::kCannotCreateScratch);
  EXPECT_TRUE(run.closeRequested);
  EXPECT_TRUE(run.captions.empty());
  EXPECT_TRUE(h.StoreNow().entries.empty());
}

TEST_F(Conversion, ExportNamedLikeTheScratchFileIsNeverOverwritten) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}), "pvcnvt.cvt");
  // Spelled differently: the same file all the same.
  std::string otherSpelling = h.folder() + "\\.\\PVCNVT.CVT";
  RunOutcome run = h.Convert(otherSpelling);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, usertext::kCannotCreateScratch);
  EXPECT_TRUE(run.closeRequested);
  EXPECT_TRUE(h.StoreNow().entries.empty());
  (void)path;  // its bytes are checked on tear-down
}

TEST_F(Conversion, ReadOnlyExportIsConverted) {
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  RunOutcome run = h.Convert(path);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  EXPECT_EQ(h.StoreNow().EntriesOf("from Outlook").size(), 1u);
}

// A path for the wide file calls (the ANSI ones stop at 259 characters even
// in the long-path form).
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Paths over 259 characters open through the long-path form: an export in a
// folder 300 characters deep converts, its scratch file beside it under its
// own name, typed as it is or in that form.
TEST_F(Conversion, ExportInAFolderDeeperThan259CharactersConverts) {
  std::string folder = h.folder();
  while (folder.size() < 300) {
    folder += "\\" + std::string(100, 'd');
    std::string longForm = "\\\\?\\" + folder;
    std::wstring wide(longForm.begin(), longForm.end());
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string path = folder + "\\x.csv";
  const std::string longForm = "\\\\?\\" + path;
  const std::string bytes = Export({SimpleContact("Ann", "Lee")});
  WriteBytes(Wide(longForm), bytes);

  for (const std::string& typed : {path, longForm}) {
    SCOPED_TRACE(typed);
    std::wstring scratch = Wide("\\\\?\\" + folder + "\\pvcnvt.cvt");
    DeleteFileW(scratch.c_str());
    RunOutcome run = h.Convert(typed);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
    EXPECT_FALSE(run.closeRequested);
    EXPECT_EQ(run.finalCaption, usertext::kDone);
    EXPECT_EQ(ReadBytes(Wide("\\\\?\\" + folder + "\\pvcnvt.cvt")), bytes);
  }
  EXPECT_EQ(h.StoreNow().EntriesOf("from Outlook").size(), 2u);

  // Nothing was written under a shortened name.
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide("\\\\?\\" + folder + "\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name.begin(), name.end());
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pvcnvt.cvt", "x.csv"}));
  EXPECT_EQ(ReadBytes(Wide(longForm)), bytes) << "the export changed";
}

// The books collection has one holder, let go when the click has been
// handled: the server sees it released after the import loop's last call,
// however the run ends, and every books collection the run got released by
// the time the click returns (a second one, got to find the book by name
// when adding it failed, replaces the first in the holder).
TEST_F(Conversion, BooksCollectionIsReleasedWhenTheClickEnds) {
  struct Case {
    const char* name;
    const char* faults;
    std::size_t boxes;
  } cases[] = {
      {"complete run, the book added", "", 0},
      {"entry refused: the exception box; the book found", "entries.Add#2=error", 1},
      {"a field refused: the loss box; the book found", "fields.add:Department#1=error", 1},
  };
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee"), SimpleContact("Bob", "Ray")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.SetFaults(c.faults);
    const std::size_t before = h.Journal().size();
    RunOutcome run = h.Convert(path);
    EXPECT_EQ(run.boxes.size(), c.boxes);
    std::vector<Json> journal = h.Journal();
    std::size_t lastCall = 0, lastRelease = 0, got = 0, released = 0;
    for (std::size_t i = before; i < journal.size(); ++i) {
      const Json& line = journal[i];
      if (line["call"].text == "Invoke") {
        lastCall = i;
        got += line["member"].text == "AddressBooks";
      }
      if (line["call"].text == "Release" && line["object"].text == "books") {
        lastRelease = i;
        ++released;
      }
    }
    EXPECT_GE(got, 1u);
    EXPECT_EQ(released, got) << "not all released by the end of the click";
    EXPECT_GT(lastCall, before);
    EXPECT_GT(lastRelease, lastCall) << "let go before the import loop was done";
  }
}

TEST_F(Conversion, RootAccountFailureGoesToTheExceptionBox) {
  h.SetFaults("session.RootAccount=error");
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("Ann", "Lee")})));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kException);
  EXPECT_TRUE(run.boxes[0].errorIcon);
  EXPECT_FALSE(run.boxes[0].text.empty());
  EXPECT_EQ(run.boxes[0].text.back(), '.');
  EXPECT_FALSE(run.closeRequested);
  EXPECT_TRUE(run.captions.empty());
  EXPECT_FALSE(FileExists(h.Path("pvcnvt.cvt")));
}

TEST_F(Conversion, EntryRefusedOnTheThirdContactStopsTheImport) {
  h.SetFaults("entries.Add#3=error");
  std::string path = WriteExport(Export({SimpleContact("A", "One"), SimpleContact("B", "Two"),
                                         SimpleContact("C", "Three"), SimpleContact("D", "Four")}));
  RunOutcome run = h.Convert(path);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kException);
  EXPECT_FALSE(run.closeRequested);
  EXPECT_EQ(run.finalCaption, usertext::kPosting);
  EXPECT_TRUE(h.FormBusy());
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].display, " B Two");

  // The window is still usable: the next run goes through and clears the
  // busy cursor.
  h.SetFaults("");
  RunOutcome again = h.Convert(path);
  EXPECT_TRUE(again.boxes.empty());
  EXPECT_FALSE(h.FormBusy());
}

TEST_F(Conversion, UnknownMemberIsNamedInTheExceptionBox) {
  h.SetFaults("book.AddressBookEntries=unknown");
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("Ann", "Lee")})));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "Method 'AddressBookEntries' not supported by automation object.");
}

// A refused field ends that entry's fields, and the import goes on; the run
// says so once, at its end, after the caption has come back.
TEST_F(Conversion, RefusedFieldEndsThatEntrysFieldsAndIsReportedAtTheEnd) {
  h.SetFaults("fields.add:Department#1=error");
  RunOutcome run = h.Convert(WriteExport(Export({SimpleContact("A", "One"), SimpleContact("B", "Two")})));
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kWarning);
  EXPECT_TRUE(run.boxes[0].warningIcon);
  EXPECT_EQ(run.boxes[0].text, usertext::kOneIncomplete);
  EXPECT_EQ(run.captions.back(), usertext::kDone) << "the box came before the caption was back";
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 2u);
  std::vector<std::string> firstNames;
  for (const auto& f : entries[0].fields) firstNames.push_back(f.first);
  EXPECT_EQ(firstNames, (std::vector<std::string>{"Title", "First Name", "Last Name", "Organization"}));
  EXPECT_EQ(entries[1].fields.size(), kFieldCount);
}

TEST_F(Conversion, FailingFieldsCallActsLikeARefusedField) {
  h.SetFaults("entry.Fields#5=hr:80004005");
  h.Convert(WriteExport(Export({SimpleContact("A", "One")})));
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fields.size(), 4u);
}

TEST_F(Conversion, TextRewrittenByTheServerIsWhatTheNextRowSends) {
  h.SetFaults("fields.add:Office Phone Number=rewrite:555-9999");
  h.Convert(WriteExport(Export({SimpleContact("A", "One")})));
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Field("Office Phone Number"), "555-0100");
  EXPECT_EQ(entries[0].Field("Phone Number"), "555-9999");
}

// The exception box's text for an automation failure that nothing catches:
// the server's description without its trailing blanks, control characters
// and full stops; without one, the system's text for the code; without
// that, the code itself.
TEST_F(Conversion, ServerErrorsReachTheExceptionBoxAsTheirText) {
  struct Case {
    const char* faults;
    const char* shown;
  } cases[] = {
      {"book.AddressBookEntries=error:Entries are locked", "Entries are locked."},
      {"book.AddressBookEntries=error:Not now!.\r\n.\x01", "Not now!"},
      {"book.AddressBookEntries=error:", "Call failed."},  // the code E_FAIL, as Wine words it
      {"book.AddressBookEntries=error:. .\r\n", "Call failed."},
      {"book.AddressBookEntries=hr:80047abc", "OLE error 80047ABC."},
  };
  std::string path = WriteExport(Export({SimpleContact("Ann", "Lee")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    h.SetFaults(c.faults);
    RunOutcome run = h.Convert(path);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, usertext::kException);
    EXPECT_EQ(run.boxes[0].text, c.shown);
  }
}

// A disk that fails while the run opens or reads its files. The failure
// shows at the run's next test of the I/O result, under that test's
// message; the run stops there, caption and cursors as it left them, and
// nothing of it is carried into the next run.
struct DiskFault {
  const char* name;
  void (*arm)(DiskFaults&);
  const char* message;
  const char* caption;  // Convert's caption once the run has stopped
  bool somePosted;      // the contacts read before the failure were posted
};

void PrintTo(const DiskFault& c, std::ostream* os) { *os << c.name; }

class DiskFaultDuringARun : public Conversion, public testing::WithParamInterface<DiskFault> {};

TEST_P(DiskFaultDuringARun, StopsWithTheMessageAndTheNextRunGoesThrough) {
  // Longer than one 64 KiB block of the file layer, shorter than two.
  const int kContacts = 400;
  std::vector<std::string> lines;
  for (int i = 0; i < kContacts; ++i) lines.push_back(SimpleContact("C" + std::to_string(i), "Contact"));
  std::string bytes = Export(lines);
  ASSERT_GT(bytes.size(), 70000u);
  ASSERT_LT(bytes.size(), 130000u);
  std::string path = WriteExport(bytes);

  const DiskFault& c = GetParam();
  RunOutcome run;
  {
    DiskFaults disk;
    c.arm(disk);
    run = h.Convert(path);
  }
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kError);
  EXPECT_EQ(run.boxes[0].text, c.message);
  EXPECT_FALSE(run.closeRequested);
  EXPECT_EQ(run.finalCaption, c.caption);
  EXPECT_TRUE(h.FormBusy());

  // Only whole contacts read before the failure, in their order.
  std::vector<StoredEntry> entries = h.StoreNow().EntriesOf("from Outlook");
  if (c.somePosted) {
    EXPECT_GT(entries.size(), 0u);
    EXPECT_LT(entries.size(), static_cast<std::size_t>(kContacts));
  } else {
    EXPECT_TRUE(entries.empty());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].display, " C" + std::to_string(i) + " Contact");
    EXPECT_EQ(entries[i].fields.size(), kFieldCount);
  }

  RunOutcome again = h.Convert(path);
  EXPECT_TRUE(again.boxes.empty()) << again.boxes[0].text;
  EXPECT_EQ(again.captions, kCompleteRunCaptions);
  EXPECT_FALSE(h.FormBusy());
  EXPECT_EQ(h.StoreNow().EntriesOf("from Outlook").size(), entries.size() + kContacts);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DiskFaultDuringARun,
    testing::Values(
        DiskFault{"export_read", [](DiskFaults& d) { d.FailRead("contacts.csv", 2); },
                  usertext::kCannotOpenScratch, usertext::kOpeningTemp, false},
        DiskFault{"scratch_open", [](DiskFaults& d) { d.FailOpenForReading("pvcnvt.cvt"); },
                  usertext::kCannotOpenScratch, usertext::kOpeningTemp, false},
        DiskFault{"header_read", [](DiskFaults& d) { d.FailRead("pvcnvt.cvt", 1); },
                  usertext::kCannotReadScratch, usertext::kOpeningTemp, false},
        DiskFault{"contact_lines_read", [](DiskFaults& d) { d.FailRead("pvcnvt.cvt", 2); },
                  usertext::kCannotReadScratch, usertext::kPosting, true}),
    [](const testing::TestParamInfo<DiskFault>& info) { return std::string(info.param.name); });

}  // namespace
