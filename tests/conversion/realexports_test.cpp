// The exports users really hold: real Outlook exports of other projects'
// test suites and users' files, read where they are kept, each converted in
// the locale of the Windows its Outlook ran on. Every entry is written out
// from the file's own content: its display name, its address and each of
// its fields by name; a field not listed is empty. A whole contacts folder
// is checked by its count, its Exchange contacts and a few others.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "tests/conversion/harness.h"
#include "tests/support/files.h"
#include "tests/support/usertexts.h"

namespace {

// Display and email are compared exactly, leading spaces included, so an empty email means the
// entry is posted without an address.
struct RealEntry {
  const char* display;
  const char* email;
  // Names are matched against usertext::kFieldNames. If a name is listed twice, the later value
  // wins, and a name outside that table is never checked.
  std::vector<std::pair<std::string, std::string>> fields;  // the others are empty
};

// Entries are compared by position, so their order must be the order the store lists them.
struct RealExport {
  const char* file;
  // This is compared with GetACP(), so a case run under any other ANSI code page fails at once.
  UINT codePage;  // the ANSI code page of the Windows the export comes from
  std::vector<RealEntry> entries;
};

// gtest uses this PrintTo to show a failing parameter by its file name instead of dumping its
// bytes.
void PrintTo(const RealExport& e, std::ostream* os) { *os << e.file; }

// In UTF-8, as the mail client holds them.
const RealExport kRealExports[] = {
    {"01-tine-outlook2013-de.csv", 1252, {
         {" Christian Baumann", "c.baumann@unittest.de",
          {{"Title", "Vertrieb"}, {"First Name", "Christian"}, {"Last Name", "Baumann"}, {"Organization", "unittest"}, {"Address", "Pickhuben 2"}, {"City", "Hamburg"}, {"ZIP Code", "20457"}, {"Country", "Deutschland"}, {"Office Phone Number", "+49 (0) 40 6432131-550"}, {"Phone Number", "+49 (0) 40 6432131-550"}}},
         {" Cornelius Weiß", "c.weiss@unittest.de",
          {{"Title", "Softwareengineering"}, {"First Name", "Cornelius"}, {"Last Name", "Weiß"}, {"Organization", "unittest"}, {"Office Phone Number", "040 6432131545"}, {"Phone Number", "040 6432131545"}, {"Cellular Phone Number", "0176 164321545"}, {"Home Phone Number", "040 6432131545"}}},
     }},
    {"02-tine-outlook2007-de-damaged.csv", 1252, {
         {"  ", "",
          {{"Organization", "The Firm"}, {"Office Phone Number", "+4983242332"}, {"Phone Number", "+4983242332"}}},
         {" Vorname Nachname", "email@example.org",
          {{"Title", "Pressestelle"}, {"First Name", "Vorname"}, {"Last Name", "Nachname"}, {"Organization", "Firma"}, {"Office Phone Number", "tel_work"}, {"Phone Number", "tel_work"}, {"Fax Number", "+4923782112"}, {"Cellular Phone Number", "tel_cell"}, {"Home Phone Number", "tel_home"}}},
     }},
    {"03-ru-outlook-cp1251.csv", 1251, {
         {" Алан Петров", "alan.petrov@example.kz",
          {{"First Name", "Алан"}, {"Last Name", "Петров"}}},
         {" Смирновский Григорий Павлович", "grigoriy.smirnovsky@example.kz",
          {{"Title", "IT-специалист"}, {"First Name", "Смирновский"}, {"Last Name", "Павлович"}, {"Organization", "IT отдел"}, {"Office Phone Number", "8-700-555-01-23"}, {"Phone Number", "8-700-555-01-23"}}},
         {"Обращение Должность Отдел Рабочий телефон Телефон раб. 2", "",
          {{"First Name", "Должность"}, {"Last Name", "Рабочий телефон"}, {"Organization", "Адрес эл. почты"}}},
     }},
    {"04-zh-outlook-utf8.csv", 936, {
         {"  李明", "user452@example.cn",
          {{"Last Name", "李明"}, {"Cellular Phone Number", "15500008817"}}},
         {"  张小红", "user714@example.cn",
          {{"Last Name", "张小红"}, {"Cellular Phone Number", "15500006507"}}},
         {"  陈亚琴", "user47@example.cn",
          {{"Last Name", "陈亚琴"}, {"Cellular Phone Number", "15500006640"}}},
         {"  刘国强", "user112@example.cn",
          {{"Last Name", "刘国强"}, {"Cellular Phone Number", "15500004443"}}},
         {"  赵建华", "user984@example.cn",
          {{"Last Name", "赵建华"}, {"Cellular Phone Number", "15500007949"}}},
         {"  孙瑶", "user57@example.cn",
          {{"Last Name", "孙瑶"}, {"Cellular Phone Number", "15500001922"}}},
         {"  钱文博", "user395@example.cn",
          {{"Last Name", "钱文博"}, {"Cellular Phone Number", "15500001537"}}},
         {"  周立", "user821@example.cn",
          {{"Last Name", "周立"}, {"Cellular Phone Number", "15500002779"}}},
         {"  吴志坚", "user236@example.cn",
          {{"Last Name", "吴志坚"}}},
         {"  郑冠华", "user422@example.cn",
          {{"Last Name", "郑冠华"}, {"Cellular Phone Number", "15500002816"}}},
         {"  冯涛", "user33@example.cn",
          {{"Last Name", "冯涛"}, {"Cellular Phone Number", "15500006361"}}},
         {"  陈西平", "user238@example.cn",
          {{"Last Name", "陈西平"}, {"Cellular Phone Number", "15500002803"}}},
         {"  褚林", "user455@example.cn",
          {{"Last Name", "褚林"}, {"Cellular Phone Number", "15500007230"}}},
     }},
    {"05-sipx-outlook2007-en-bare.csv", 1252, {
         {" John Wayne", "john@wayne.com",
          {{"Title", "cowboy"}, {"First Name", "John"}, {"Last Name", "Wayne"}, {"Organization", "Wild West"}, {"Home Phone Number", "5555"}}},
     }},
    {"06-roundcube-outlook-wizard.csv", 1252, {
         {"  ", "test1@domain.tld",
          {}},
     }},
    {"07-ox-outlook2013-en.RECONSTRUCTED.csv", 1252, {
         {"Mr. Hans Wurst", "foo@example.com",
          {{"Title", "Boss"}, {"First Name", "Hans"}, {"Last Name", "Wurst"}, {"Organization", "Open-Xchange GmbH"}, {"Department", "IT"}, {"Office Phone Number", "+49 1111 111111"}, {"Phone Number", "+49 1111 111111"}, {"Home Phone Number", "+49 2222 222222"}, {"Mail Stop", "1"}}},
     }},
    {"08-ox-outlook2013-de.RECONSTRUCTED.csv", 1252, {
         {"Mr. Hans Wurst", "foo@example.com",
          {{"Title", "Boss"}, {"First Name", "Hans"}, {"Last Name", "Wurst"}, {"Organization", "Open-Xchange GmbH"}, {"Department", "IT"}, {"Office Phone Number", "+49 1111 111111"}, {"Phone Number", "+49 1111 111111"}, {"Home Phone Number", "+49 2222 222222"}}},
     }},
    {"09-ox-outlookcom2016.RECONSTRUCTED.csv", 1252, {
         {" Another Person", "foo@bar.example.com",
          {{"First Name", "Another"}, {"Last Name", "Person"}}},
         {" Hans Wurst", "hans@example.com",
          {{"First Name", "Hans"}, {"Last Name", "Wurst"}, {"Address", "Business St. 23"}, {"City", "Berlin"}, {"State", "Berlin"}, {"ZIP Code", "13370"}, {"Country", "Germany"}, {"Cellular Phone Number", "+11 111 1111"}}},
     }},
    {"10-ox-outlook-ja.RECONSTRUCTED.csv", 932, {
         {" Max Mustermann", "max.mustermann@invalid.domain.ox",
          {{"First Name", "Max"}, {"Last Name", "Mustermann"}}},
     }},
    // Italian Outlook 2003's own names, which other importers' tables lack.
    {"11-it-outlook2003-remakeov2.csv", 1252, {
         {"  U Eous Ays", "",
          {{"Title", "Stellqag Ioisalv"}, {"Last Name", "U Eous Ays"}, {"Organization", "Owdhxdscbf"}, {"Address", "Xgxzxalx' Nssagiacoi, 5/L"}, {"City", "Xtmwrd"}, {"State", "PO"}, {"ZIP Code", "13009"}, {"Country", "Rweivu"}, {"Office Phone Number", "4432090805"}, {"Phone Number", "4432090805"}}},
         {"Wjxe.tja Hkqpbys Hdixflnvi", "",
          {{"Title", "Zazjhfon"}, {"First Name", "Hkqpbys"}, {"Last Name", "Hdixflnvi"}, {"Organization", "Nudwib"}, {"Office Phone Number", "6726939012 (Iokdqj)"}, {"Phone Number", "6726939012 (Iokdqj)"}, {"Cellular Phone Number", "+16 549939612"}, {"Home Phone Number", "829544472"}}},
     }},
    // Outlook 2000's own 87 columns, read by Outlook 98's positions.
    {"12-en-outlook2000-projectopen.csv", 1252, {
         {" Pxjpf Qwdbrbka", "pxjpf.qwdbrbka@kpsxgig-jvrz.com",
          {{"Title", "Kqxanrix Fwokonoq"}, {"First Name", "Pxjpf"}, {"Last Name", "Qwdbrbka"}, {"Organization", "Kpsxgig/Jvrz"}, {"Address", "Yoczn Icso Qbysu\xC3\xAD 38, 7\xC2\xB0 6\xC2\xAA"}, {"City", "Wuklilnwj"}, {"State", "Iruzhelcw"}, {"ZIP Code", "45046"}, {"Country", "Ysuja"}, {"Office Phone Number", "+40 05 887 9506"}, {"Phone Number", "+40 05 887 9506"}, {"Fax Number", "+40 05 556 5421"}, {"Cellular Phone Number", "+40 109 546 161"}, {"Home Phone Number", "+40 109 546 161"}}},
     }},
};

// The folder of the real exports, as this Windows program opens it.
std::string RealExportsFolder() {
  // CARDFERRY_REAL_EXPORTS must be a string literal macro; it is joined to "Z:" at compile time.
  std::string folder = "Z:" CARDFERRY_REAL_EXPORTS;
  // Forward slashes in the configured path become backslashes.
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder;
}

class RealExports : public testing::TestWithParam<RealExport> {};

// For each export, the test copies it, converts it once, and checks every stored entry against the
// expected one, field by field.
TEST_P(RealExports, BecomeTheEntriesTheyHold) {
  const RealExport& e = GetParam();
  // Each case can only pass on a machine whose ANSI code page matches its export, so a run in one
  // locale fails every case of the other code pages.
  ASSERT_EQ(GetACP(), e.codePage) << "not run in the locale of the export's Windows";
  const std::string source = RealExportsFolder() + "\\" + e.file;
  // If the configured folder lacks the file, the case fails with a hint instead of converting
  // nothing.
  ASSERT_TRUE(FileExists(source)) << "the real exports are missing: " << source
                                  << " (set CARDFERRY_REAL_EXPORTS when configuring)";
  // Converted from a copy: the run writes its scratch file beside the export.
  ConversionHarness h;
  // The copy keeps the export's own file name inside the harness's temporary folder, and its bytes
  // are unchanged.
  const std::string path = h.Path(e.file);
  WriteBytes(path, ReadBytes(source));

  RunOutcome run = h.Convert(path);

  // Any message box, a warning included, fails the case, because these exports are expected to
  // convert without one.
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  // Only the group named in the call is compared. The store is read as UTF-8 to match the
  // kRealExports strings.
  const std::vector<StoredEntry> entries = h.StoreNow(StoreTexts::Utf8).EntriesOf("from Outlook");
  // The counts must agree before the loop, which indexes both vectors with the same i.
  ASSERT_EQ(entries.size(), e.entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The trace numbers entries from 1.
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const RealEntry& want = e.entries[i];
    EXPECT_EQ(entries[i].display, want.display);
    EXPECT_EQ(entries[i].email, want.email);
    // Every known field name is checked, not only the listed ones, so a value put into an unlisted
    // field fails against the empty string.
    for (std::size_t f = 0; f < usertext::kFieldNameCount; ++f) {
      const std::string name = usertext::kFieldNames[f];
      // The value stays empty when the entry does not list this name.
      std::string value;
      for (const auto& field : want.fields)
        if (field.first == name) value = field.second;
      EXPECT_EQ(entries[i].Field(name), value) << name;
    }
  }
}

// Named by the code page it runs in, which the test's registration picks.
std::string NameInCodePage(const char* file, UINT codePage) {
  // For ("04-zh-outlook-utf8.csv", 936) this gives "cp936_04_zh_outlook_utf8". It stops at the
  // first dot, so "07-ox-outlook2013-en.RECONSTRUCTED.csv" gives "cp1252_07_ox_outlook2013_en".
  std::string name = "cp" + std::to_string(codePage) + "_";
  // Each character other than a letter or digit becomes '_', because gtest case names may only
  // hold letters, digits and underscores.
  for (const char* c = file; *c && *c != '.'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

// This is gtest's name generator; the names must stay unique, which the numbered file prefixes
// ensure.
std::string CaseName(const testing::TestParamInfo<RealExport>& info) {
  return NameInCodePage(info.param.file, info.param.codePage);
}

// The empty prefix leaves the case names as RealExports/cp1252_… and so on.
INSTANTIATE_TEST_SUITE_P(, RealExports, testing::ValuesIn(kRealExports), CaseName);

// A user's whole contacts folder from a recent Outlook, 1,405 contacts, 17
// of them taken from an Exchange directory with an X.500 name as their
// address: 8 show their Internet address in the display name and get it,
// the other 9 are posted without an address, and the warning names their
// lines.
struct WholeFolder {
  const char* file;
  UINT codePage;
};

void PrintTo(const WholeFolder& e, std::ostream* os) { *os << e.file; }

class AWholeContactsFolder : public testing::TestWithParam<WholeFolder> {};

// This follows the steps of BecomeTheEntriesTheyHold, but checks the warning box and a sample of
// entries instead of every field.
TEST_P(AWholeContactsFolder, GivesEveryContactAnAddressAMailClientCanUse) {
  const WholeFolder& e = GetParam();
  ASSERT_EQ(GetACP(), e.codePage) << "not run in the locale of the export's Windows";
  const std::string source = RealExportsFolder() + "\\" + e.file;
  // Unlike the other test, this failure gives no hint about configuring the folder.
  ASSERT_TRUE(FileExists(source)) << "the real exports are missing: " << source;
  ConversionHarness h;
  const std::string path = h.Path(e.file);
  WriteBytes(path, ReadBytes(source));

  RunOutcome run = h.Convert(path);

  // Exactly one box is expected, the warning; any extra box fails this size check.
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].caption, usertext::kWarning);
  // Three line numbers are shown and the rest are counted: the nine lines listed below, minus 3,
  // give "and 6 more".
  EXPECT_EQ(run.boxes[0].text, usertext::ExchangeOnly("369, 401, 428 and 6 more"));
  EXPECT_EQ(run.finalCaption, usertext::kDone);
  const std::vector<StoredEntry> entries = h.StoreNow(StoreTexts::Utf8).EntriesOf("from Outlook");
  ASSERT_EQ(entries.size(), 1405u);
  // Indexes start from 0, so index 588 shows in the trace as entry 589.
  const struct {
    std::size_t index;  // among the entries, from 0
    const char* display;
    const char* email;
  } wanted[] = {
      // Exchange contacts whose display name shows their address.
      {588, " Hlzqv Sxdmx", "Hlzqv.Sxdmx@zvt-qsd.com"},
      {985, " Mjai Iqpmy", "mjai.iqpmy@zvt-qsd.com"},
      {1135, " Bwfyeln Asvbpk", "Bwfyeln.Asvbpk@zvt-qsd.com"},
      {1197, " Pyxlw Tvmak", "Pyxlw.Tvmak@zvt-qsd.com"},
      {1199, " Tfbasz Thvxksxs", "Tfbasz.Thvxksxs@zvt-qsd.com"},
      {1219, " Lvlzi Tryhc", "HAenot@osp.com"},
      {1264, " Ozqxkvt Vjc", "Ozqxkvt.Vjc@zvt-qsd.com"},
      {1265, " Jne Aghmdw", "jne.aghmdw@zvt-qsd.com"},
      // Exchange contacts that show none: export lines 369, 401, 428, 561,
      // 642, 1266, 1285, 1994 and 2000.
      {56, " Rbazt Qbzgg", ""},
      {75, " Hlgdm Zduptz", ""},
      {92, " Kpik Ubjrdfgk", ""},
      {175, " Gxnd Htdsevgax", ""},
      {207, " Mber Vhyyz", ""},
      {650, " Zbf Wredn", ""},
      {667, " YWWP LGLUISEXPU", ""},
      {1144, " HGVUZZ SZP", ""},
      {1149, " MTNAcxiOlmseni ", ""},
      // Ordinary contacts: their first address stays, beside a second (and
      // a third) one; one without any address.
      {0, " Zotrh Vxbdj", "zotrh.vxbdj@crvhv.com"},
      {1, " Crvhv ", ""},
      {3, " Necxj Xidevjxw", "Necxj.Xidevjxw@zvt-qsd.com"},
      {65, " Aijykvm Gqfsbesv", "reyfbeaoh274@jenpy.com"},
      {68, " Cnzi Edflau", "xeieffl@nllp.com"},
      {1295, " Hbuiu Lmlvpgvhv", "UInrzbtdcb48@wharfaz.osp.com"},
      {1404, " Elms TEH", ""},
  };
  for (const auto& w : wanted) {
    SCOPED_TRACE("entry " + std::to_string(w.index + 1));
    EXPECT_EQ(entries[w.index].display, w.display);
    EXPECT_EQ(entries[w.index].email, w.email);
    // Each entry holds exactly one value per known field name, so no field is missing or extra.
    EXPECT_EQ(entries[w.index].fields.size(), usertext::kFieldNameCount);
  }
  // Entry 0 also has two of its phone fields checked, beyond its address.
  EXPECT_EQ(entries[0].Field("Office Phone Number"), "(324) 909-0140");
  EXPECT_EQ(entries[0].Field("Cellular Phone Number"), "+26490391374");
  // No address may start with '/', the first character of an X.500 name. substr(0, 1) of an empty
  // address is empty, so entries without an address pass.
  for (const StoredEntry& entry : entries)
    EXPECT_NE(entry.email.substr(0, 1), "/") << entry.display << " has an X.500 name as its address";
}

// This holds one file, converted under code page 1252.
const WholeFolder kWholeFolders[] = {{"13-en-outlook365-exchange.csv", 1252}};

// This lambda uses the same naming scheme as CaseName, so these cases can be picked by their
// "cp1252_" prefix as well.
INSTANTIATE_TEST_SUITE_P(, AWholeContactsFolder, testing::ValuesIn(kWholeFolders),
                         [](const testing::TestParamInfo<WholeFolder>& info) {
                           return NameInCodePage(info.param.file, info.param.codePage);
                         });

}  // namespace
