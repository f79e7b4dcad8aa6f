// LateCall, the program's one way of talking to the mail client, against the
// stand-in in-process: a contact's texts sent in its code page, by value and
// by reference, and a text the server rewrote copied back into that code
// page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/latecall.h"
#include "standin/standin_api.h"
#include "tests/standin/fixture.h"

namespace standin_test {
namespace {

class LateCallTest : public StandinTest {
 protected:
  void TearDown() override {
    book_.Clear();
    account_.Clear();
    sessionObject_.Clear();
    StandinTest::TearDown();
  }

  // A logged-in session and its new book, through LateCall as a run opens them.
  void OpenBook() {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(STANDIN_PROGID, &clsid), S_OK);
    IDispatch* created = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&created)),
              S_OK);
    sessionObject_.Attach(created);
    LateCall(sessionObject_, L"Login", {}, nullptr);
    LateCall(sessionObject_, L"RootAccount", {}, &account_);
    AutoObject books;
    LateCall(account_, L"AddressBooks", {}, &books);
    LateCall(books, L"Add", {LateArg::Text("from Outlook")}, &book_);
  }

  AutoObject sessionObject_, account_, book_;
};

// A contact's text as the run holds it, in `codePage`; what the store then
// holds (UTF-8); what the server writes into the by-reference text; and
// what the contact's text is after the call.
struct TextCase {
  const char* name;
  UINT codePage;
  std::string sent;
  std::string stored;
  std::wstring rewrite;
  std::string back;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class LateCallTexts : public LateCallTest, public testing::WithParamInterface<TextCase> {};

TEST_P(LateCallTexts, TravelInTheCallsCodePageBothWays) {
  const TextCase& c = GetParam();
  SetEnvironmentVariableW(L"POSTVANE_FAIL", (L"fields.add:Title=rewrite:" + c.rewrite).c_str());
  ASSERT_NO_FATAL_FAILURE(OpenBook());

  AutoObject entries, entry, fields;
  std::string display = c.sent;
  std::string email = "ann@example.com";
  LateCall(book_, L"AddressBookEntries", {}, &entries);
  LateCall(entries, L"Add", {LateArg::TextRef(display), LateArg::TextRef(email)}, &entry, c.codePage);
  // Not rewritten: the same bytes come back.
  EXPECT_EQ(display, c.sent);

  // By value, as the name of a field, and by reference, rewritten.
  LateCall(entry, L"Fields", {}, &fields);
  std::string value = "unchanged";
  LateCall(fields, L"add", {LateArg::Text(c.sent.c_str()), LateArg::Integer(1), LateArg::TextRef(value)},
           nullptr, c.codePage);
  EXPECT_EQ(value, "unchanged");
  LateCall(entry, L"Fields", {}, &fields);
  value = c.sent;
  LateCall(fields, L"add", {LateArg::Text("Title"), LateArg::Integer(1), LateArg::TextRef(value)},
           nullptr, c.codePage);
  EXPECT_EQ(value, c.back);

  EXPECT_EQ(StoreLines(),
            std::vector<std::string>({
                R"({"op":"book","book":1,"name":"from Outlook"})",
                R"({"op":"entry","book":1,"entry":1,"display":")" + c.stored +
                    R"(","email":"ann@example.com"})",
                R"({"op":"field","entry":1,"name":")" + c.stored +
                    R"(","kind":1,"value":"unchanged"})",
                // The store keeps what was sent, not the rewrite.
                R"({"op":"field","entry":1,"name":"Title","kind":1,"value":")" + c.stored + R"("})",
            }));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, LateCallTexts,
    testing::Values(
        // An export saved as UTF-8: letters beyond Latin-1 and beyond the
        // 16-bit range, after ASCII long enough to be widened eight at a time.
        TextCase{"Utf8", CP_UTF8, u8"M\u00fcller, \u65e5\u672c", u8"M\u00fcller, \u65e5\u672c",
                 L"\u65e5\u672c M\u00fcller", u8"\u65e5\u672c M\u00fcller"},
        TextCase{"Utf8AfterLongAscii", CP_UTF8, u8"Sales office Nord-S\u00fcd \U0001F600",
                 u8"Sales office Nord-S\u00fcd \U0001F600", L"Branch \u6771\u4eac \U0001F4E8",
                 u8"Branch \u6771\u4eac \U0001F4E8"},
        TextCase{"Utf8Ascii", CP_UTF8, "Dr. Ann Lee-Smith", "Dr. Ann Lee-Smith", L"Prof.", "Prof."},
        TextCase{"Utf8Empty", CP_UTF8, "", "", L"Stra\u00dfe", u8"Stra\u00dfe"},
        // The ANSI code page of the tests' Wine, Windows-1252.
        TextCase{"Ansi", CP_ACP, "M\xfcller, Caf\xe9", u8"M\u00fcller, Caf\u00e9",
                 L"Gr\u00fc\u00dfe \u20ac", "Gr\xfc\xdf" "e \x80"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace standin_test
