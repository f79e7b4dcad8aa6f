// Every contact's Internet address: an Exchange contact's X.500 name is never
// an entry's e-mail address; its own line gives it an Internet address where
// it holds one, and the end of the run names the lines that held none. A
// contact without a first address takes its second or third.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "conversion/lossreport.h"
#include "export/internetaddress.h"
#include "tests/support/exportkinds.h"
#include "tests/core/readthrough.h"
#include "tests/support/usertexts.h"

namespace {

const char kX500[] =
    "/o=ExchangeLabs/ou=Exchange Administrative Group (FYDIBOHF23SPDLT)/cn=Recipients/cn=4f1e-ann";
const char kX500Upper[] = "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=ANN";
// An Exchange name wrapped for SMTP: one @ and a dot after it.
const char kWrapped[] =
    "IMCEAEX-_O=EXCHANGELABS_OU=EXCHANGE+20ADMINISTRATIVE+20GROUP+20+28FYDIBOHF23SPDLT+29_CN="
    "RECIPIENTS_CN=ANN@namprd04.prod.outlook.com";

struct Reading {
  std::vector<std::string> addresses;  // each entry's, in order
  std::string report;
};

// The export through the copy pass and the import loop, as a run reads it.
Reading Read(const std::string& bytes) {
  Reading reading;
  reading.report =
      ReadThroughBytes(bytes, [&](const fieldtyp& r) { reading.addresses.push_back(r[kEmailSlot]); });
  return reading;
}

ExportShape Shape(std::vector<std::string> columns, bool addressTypes,
                  std::vector<std::string> header = {}) {
  ExportShape shape;
  shape.columns = std::move(columns);
  shape.header = std::move(header);
  shape.quotes = addressTypes ? ExportShape::Quotes::kAllButEmpty : ExportShape::Quotes::kAll;
  shape.addressTypes = addressTypes;
  shape.utf8 = true;
  return shape;
}

// Names no table knows: "Kolumn 1" and on.
std::vector<std::string> Unknown(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("Kolumn " + std::to_string(i + 1));
  return names;
}

TEST(InternetAddress, OneAtNoSpacesADotAfterItNoSlashFirst) {
  for (const char* yes : {"ann@example.com", "Ann.Lee@mail.example.co.uk", "a+b@x.y"})
    EXPECT_TRUE(IsInternetAddress(yes)) << yes;
  for (const char* no : {"", "ann", "ann@example", "ann.lee@example", "ann@b@example.com",
                         "ann lee@example.com", "ann@example.com ", "ann\t@example.com",
                         "/o=ann@example.com", kX500, kX500Upper, kWrapped,
                         "imceaex-_o=org_cn=ann@example.com"})
    EXPECT_FALSE(IsInternetAddress(no)) << no;
}

TEST(InternetAddress, TheAddressInADisplayNamesParentheses) {
  const struct {
    const char* shown;
    const char* address;
  } cases[] = {
      {"Dane Ellis (dane.ellis@example.com)", "dane.ellis@example.com"},
      {"Ellis, Dane (Dane.Ellis@example.com)  ", "Dane.Ellis@example.com"},
      {"Dane (work) Ellis", ""},
      {"Ellis, Dane", ""},
      {"Dane Ellis ()", ""},
      {"(a) (dane@example.com)", "dane@example.com"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressInDisplayName(c.shown), c.address) << c.shown;
}

// One contact of each kind, its line the export's second: the address its
// entry gets, and whether the run's warning names its line.
TEST(InternetAddress, EachContactGetsAnAddressAMailClientCanUse) {
  const std::vector<std::string> o2000 = Outlook2000Columns(), later = LaterOutlookColumns();
  const std::vector<std::string> german = GermanLaterOutlookColumns();
  // Outlook 2000 in a language no table has, without "Directory Server":
  // read by Outlook 98's positions, one less.
  const std::vector<std::string> o2000Short = Outlook2000Columns(false);
  const struct {
    const char* name;
    ExportShape shape;
    Contact contact;
    std::string address;
    bool told;
  } cases[] = {
      // Outlook 98 and 2000: no type columns, the X.500 name the only sign.
      {"Outlook 2000: the display name shows the address", Shape(o2000, false),
       {{"E-mail Address", kX500Upper}, {"E-mail Display Name", "Ann Lee (ann.lee@example.com)"},
        {"E-mail 2 Address", "ann@example.org"}},
       "ann.lee@example.com", false},
      {"Outlook 2000: a second address", Shape(o2000, false),
       {{"E-mail Address", kX500}, {"E-mail Display Name", "Ann Lee"},
        {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"Outlook 2000: a third address", Shape(o2000, false),
       {{"E-mail Address", kX500}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.net", false},
      {"Outlook 2000: no Internet address", Shape(o2000, false),
       {{"E-mail Address", kX500}, {"E-mail Display Name", "Ann Lee"},
        {"E-mail 2 Address", "Ann's pager"}},
       "", true},
      {"Outlook 2000 by positions, without Directory Server",
       Shape(o2000Short, false, Unknown(o2000Short.size())),
       {{"E-mail Address", kX500Upper}, {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"Outlook 2000 by positions: the display name shows the address",
       Shape(o2000Short, false, Unknown(o2000Short.size())),
       {{"E-mail Address", kX500Upper}, {"E-mail Display Name", "Ann Lee (ann@example.com)"}},
       "ann@example.com", false},
      // A later Outlook: type EX, and SMTP beside the other addresses.
      {"English: EX and an SMTP second address", Shape(later, true),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail Display Name", "Ann Lee"},
        {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"English: the display name before the second address", Shape(later, true),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"},
        {"E-mail Display Name", "Lee, Ann (ann.lee@example.com)"},
        {"E-mail 2 Address", "ann@example.org"}},
       "ann.lee@example.com", false},
      {"English: a second address of type EX is passed over", Shape(later, true),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail 2 Address", "ann@example.org"},
        {"E-mail 2 Type", "EX"}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.net", false},
      {"English: EX and nothing else", Shape(later, true),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail Display Name", "Ann Lee"}},
       "", true},
      {"English: an Exchange name wrapped as SMTP, the display name shows the address",
       Shape(later, true),
       {{"E-mail Address", kWrapped}, {"E-mail Type", "SMTP"},
        {"E-mail Display Name", "Ann Lee (ann.lee@example.com)"}},
       "ann.lee@example.com", false},
      {"English: an Exchange name wrapped as SMTP, type EX, a second address", Shape(later, true),
       {{"E-mail Address", kWrapped}, {"E-mail Type", "EX"}, {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"English: an Exchange name wrapped as SMTP and nothing else", Shape(later, true),
       {{"E-mail Address", kWrapped}, {"E-mail Type", "SMTP"}}, "", true},
      {"English: a second address that is a wrapped Exchange name is passed over",
       Shape(later, true),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail 2 Address", kWrapped},
        {"E-mail 2 Type", "SMTP"}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.net", false},
      {"Outlook 2000: a wrapped Exchange name, a second address", Shape(o2000, false),
       {{"E-mail Address", kWrapped}, {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"English: type EX beside an Internet address keeps it", Shape(later, true),
       {{"E-mail Address", "ann@example.com"}, {"E-mail Type", "EX"},
        {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.com", false},
      {"German: EX and an SMTP second address",
       Shape(EnglishNamesOf(german), true, german),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"names no table knows: EX and an SMTP second address",
       Shape(NoTablesLaterOutlookColumns(), true, NoTablesLaterOutlookHeader()),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"}, {"E-mail 2 Address", "ann@example.org"}},
       "ann@example.org", false},
      {"names no table knows: the display name shows the address",
       Shape(NoTablesLaterOutlookColumns(), true, NoTablesLaterOutlookHeader()),
       {{"E-mail Address", kX500}, {"E-mail Type", "EX"},
        {"E-mail Display Name", "Ann Lee (ann@example.com)"}},
       "ann@example.com", false},
      // No first address: the second, else the third.
      {"Outlook 2000: no first address, a second", Shape(o2000, false),
       {{"E-mail 2 Address", "ann@example.org"}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.org", false},
      {"English: no first address, a third", Shape(later, true),
       {{"E-mail Display Name", "Ann Lee (ann@example.com)"}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.net", false},
      {"English: no first address, a second of type EX, a third", Shape(later, true),
       {{"E-mail 2 Address", kX500}, {"E-mail 2 Type", "EX"}, {"E-mail 3 Address", "ann@example.net"}},
       "ann@example.net", false},
      {"the wizard's columns: no first address, a third",
       Shape({"First Name", "E-mail Address", "E-mail 2 Address", "E-mail 3 Address"}, false),
       {{"First Name", "Ann"}, {"E-mail 3 Address", "ann@example.net"}}, "ann@example.net", false},
      {"no address at all", Shape(later, true), {{"First Name", "Ann"}}, "", false},
      // Any other first address stays as it is.
      {"a first address that is no Internet address nor Exchange's", Shape(later, true),
       {{"E-mail Address", "ann at example"}, {"E-mail 2 Address", "ann@example.org"}},
       "ann at example", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Contact contact = c.contact;
    contact["Last Name"] = "Lee";
    const Reading reading = Read(MakeExport(c.shape, {contact}));
    ASSERT_EQ(reading.addresses.size(), 1u);
    EXPECT_EQ(reading.addresses[0], c.address);
    EXPECT_EQ(reading.report, c.told ? usertext::ExchangeOnly(2) : "");
  }
}

// Several contacts with only an Exchange address, among others: each entry
// is posted, and the warning names the export's lines of the first three.
TEST(InternetAddress, TheWarningNamesTheLinesOfExchangeOnlyContacts) {
  const ExportShape shape = Shape(LaterOutlookColumns(), true);
  std::vector<Contact> contacts;
  for (int i = 0; i < 7; ++i) {
    const std::string n = std::to_string(i);
    Contact c = {{"First Name", "Ann" + n}, {"E-mail Address", kX500 + n}, {"E-mail Type", "EX"}};
    if (i % 2 == 0) c["E-mail Display Name"] = "Ann" + n + " (ann" + n + "@example.com)";
    if (i == 1) c["Notes"] = "two\r\nlines";
    contacts.push_back(c);
  }
  // The header is line 1, the second contact lines 3 and 4; the odd ones
  // show no address: lines 3, 6 and 8.
  const Reading reading = Read(MakeExport(shape, contacts));
  ASSERT_EQ(reading.addresses.size(), 7u);
  EXPECT_EQ(reading.addresses[0], "ann0@example.com");
  EXPECT_EQ(reading.addresses[1], "");
  EXPECT_EQ(reading.addresses[6], "ann6@example.com");
  EXPECT_EQ(reading.report, usertext::ExchangeOnly("3, 6 and 8"));

  contacts.push_back({{"First Name", "Bo"}, {"E-mail Address", kX500Upper}, {"E-mail Type", "EX"}});
  EXPECT_EQ(Read(MakeExport(shape, contacts)).report,
            usertext::ExchangeOnly("3, 6, 8 and 1 more"));
}

}  // namespace
