// The stand-in server seen in-process, as Cardferry sees it: registration,
// the store, argument checks, its own refusals and its object count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/standin_api.h"
#include "tests/standin/fixture.h"

namespace standin_test {
namespace {

using Lines = std::vector<std::string>;

struct Contact {
  std::wstring display, email, title, department;
};

// Posts one contact the way Cardferry does: entry by reference, then each
// field with its own Fields call.
void Post(IDispatch* book, const Contact& c) {
  // The collection is fetched anew for each contact rather than kept.
  Object entries = Get(book, L"AddressBookEntries");
  Args entryArgs;
  entryArgs.RefText(c.display).RefText(c.email);
  Object entry = Get(entries.get(), L"Add", entryArgs);
  // Title is sent before Department, which sets the order of the field lines in the store.
  const std::pair<const wchar_t*, std::wstring> rows[] = {{L"Title", c.title},
                                                          {L"Department", c.department}};
  for (const auto& row : rows) {
    Object fields = Get(entry.get(), L"Fields");
    Args fieldArgs;
    // Name as text, kind 1, value by reference: kind 1 shows up as "kind":1 in each stored field
    // line.
    fieldArgs.Text(row.first).Int(1).RefText(row.second);
    // EXPECT rather than ASSERT, so a refused field still lets the remaining rows be posted.
    EXPECT_EQ(Call(fields.get(), L"add", fieldArgs, false).hr, S_OK);
  }
}

Object AddBook(IDispatch* account, const std::wstring& name) {
  // The collection object is released when AddBook returns, which is why it is missing from the
  // live-object count in CountsItsLiveObjectsUntilAllAreReleased.
  Object books = Get(account, L"AddressBooks");
  Args args;
  args.Text(name);
  return Get(books.get(), L"Add", args);
}

// Checks three registry facts: the ProgID leads to the expected CLSID, InprocServer32 has the
// threading model Apartment, and its default value names the server DLL.
TEST_F(StandinTest, RegistersTheProgIdAsAnApartmentServer) {
  CLSID fromProgId, expected;
  ASSERT_EQ(CLSIDFromProgID(STANDIN_PROGID, &fromProgId), S_OK);
  ASSERT_EQ(CLSIDFromString(STANDIN_CLSID_TEXT, &expected), S_OK);
  EXPECT_TRUE(IsEqualCLSID(fromProgId, expected));

  std::wstring key = std::wstring(L"CLSID\\") + STANDIN_CLSID_TEXT + L"\\InprocServer32";
  wchar_t value[MAX_PATH * 4];
  // RegGetValueW takes the buffer size in bytes and overwrites it with the length it read, so it
  // is set again before the second read.
  DWORD size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"ThreadingModel", RRF_RT_REG_SZ,
                         nullptr, value, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, L"Apartment");
  size = sizeof value;
  ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                         &size),
            ERROR_SUCCESS);
  std::wstring path = value;
  // Only the text after the last backslash is compared, so the install folder does not matter;
  // with no backslash, npos + 1 wraps to 0 and the whole path is compared.
  EXPECT_EQ(path.substr(path.find_last_of(L'\\') + 1), L"postvane-standin.dll");
}

TEST_F(StandinTest, StoresEachCallAsItSucceeds) {
  Object account = RootAccount();
  Object book = AddBook(account.get(), L"from Outlook");
  // Written at once, before anything else happens.
  EXPECT_EQ(StoreLines(), Lines({R"({"op":"book","book":1,"name":"from Outlook"})"}));

  Post(book.get(), {L"Dr. Ann Lee", L"ann@example.com", L"Dr.", L"Sales"});
  // A blank display and empty texts are still stored verbatim: two entries, each with both field
  // lines, and entry numbers 1 and 2 counting up within the store.
  Post(book.get(), {L"  ", L"", L"", L""});
  EXPECT_EQ(StoreLines(),
            Lines({
                R"({"op":"book","book":1,"name":"from Outlook"})",
                R"({"op":"entry","book":1,"entry":1,"display":"Dr. Ann Lee","email":"ann@example.com"})",
                R"({"op":"field","entry":1,"name":"Title","kind":1,"value":"Dr."})",
                R"({"op":"field","entry":1,"name":"Department","kind":1,"value":"Sales"})",
                R"({"op":"entry","book":1,"entry":2,"display":"  ","email":""})",
                R"({"op":"field","entry":2,"name":"Title","kind":1,"value":""})",
                R"({"op":"field","entry":2,"name":"Department","kind":1,"value":""})",
            }));
}

TEST_F(StandinTest, StoresTextsAsEscapedUtf8) {
  Object account = RootAccount();
  Object book = AddBook(account.get(), L"from Outlook");
  std::wstring display = L"Ann \"Nan\" O\\Lee\t";
  // Appending a single wchar_t adds one character, whereas appending L"\0" as a string would add
  // nothing.
  display += L'\0';                        // a NUL inside the BSTR
  display += L"\u00e9";                    // é
  display += L"\xD83D\xDE00";              // U+1F600, a surrogate pair
  display += L'\xD800';                    // a lone surrogate
  display += L"!";
  Post(book.get(), {display, L"ann@example.com", L"", L""});
  Lines lines = StoreLines();
  // ASSERT stops the test before lines[1] is read when fewer lines were stored.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "{\"op\":\"entry\",\"book\":1,\"entry\":1,"
            "\"display\":\"Ann \\\"Nan\\\" O\\\\Lee\\u0009\\u0000\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD!\","
            "\"email\":\"ann@example.com\"}");
}

// Books, with odd names too, survive the end of every session and the
// closing of the store.
TEST_F(StandinTest, ASessionFindsTheBooksOfAnEarlierOne) {
  // The name holds a quote, a backslash, a trailing space, a NUL and a surrogate pair, so the
  // lookup by oddName below only works if every character came back exactly.
  std::wstring odd = L"Caf\u00e9 \"Nord\\S\u00fcd\" ";
  odd += L'\0';
  odd += L"\xD83D\xDE00";
  {
    Object account = RootAccount();
    Object book = AddBook(account.get(), L"from Outlook");
    AddBook(account.get(), odd);
    Post(book.get(), {L"Ann", L"ann@example.com", L"", L""});
    session_.Clear();
  }
  // Leaving the block released account and book; nothing from the first session may still be alive
  // before a new one starts.
  ASSERT_EQ(LiveObjects(), 0);

  Object account = RootAccount();
  Object books = Get(account.get(), L"AddressBooks");
  Args again;
  again.Text(L"from Outlook");
  // Adding a name that is already taken is refused even when the book was made in an earlier
  // session.
  EXPECT_EQ(Call(books.get(), L"Add", again).hr, DISP_E_EXCEPTION);
  Object found = Get(books.get(), L"item", again);
  Args oddName;
  oddName.Text(odd);
  EXPECT_TRUE(Get(books.get(), L"item", oddName));
  Post(found.get(), {L"Bo", L"bo@example.com", L"", L""});
  AddBook(account.get(), L"third");

  Lines lines = StoreLines();
  // Nine lines: 0 to 4 from the first session (two books, Ann and her two fields), then Bo as
  // entry 2 and his two fields at 5 to 7, and book 3 at 8. Numbering goes on from the stored
  // lines, and refused or lookup calls add none.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5], R"({"op":"entry","book":1,"entry":2,"display":"Bo","email":"bo@example.com"})");
  EXPECT_EQ(lines[8], R"({"op":"book","book":3,"name":"third"})");
}

TEST_F(StandinTest, CreatesASecondBookOfOneNameOnlyWhenAllowed) {
  // The variable is set before any call of this test reaches the server.
  SetEnvironmentVariableW(L"POSTVANE_DUPLICATE_BOOKS", L"1");
  Object account = RootAccount();
  Object first = AddBook(account.get(), L"from Outlook");
  Object second = AddBook(account.get(), L"from Outlook");
  Post(second.get(), {L"Ann", L"ann@example.com", L"", L""});
  Object books = Get(account.get(), L"AddressBooks");
  Args name;
  name.Text(L"from Outlook");
  Post(Get(books.get(), L"item", name).get(), {L"Bo", L"bo@example.com", L"", L""});

  Lines lines = StoreLines();
  // Eight lines: book 1, book 2 of the same name, Ann in book 2 with two fields, then Bo with two
  // fields.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], R"({"op":"book","book":2,"name":"from Outlook"})");
  EXPECT_EQ(lines[2], R"({"op":"entry","book":2,"entry":1,"display":"Ann","email":"ann@example.com"})");
  // item takes the first book of the name.
  EXPECT_EQ(lines[5], R"({"op":"entry","book":1,"entry":2,"display":"Bo","email":"bo@example.com"})");
}

TEST_F(StandinTest, RefusesWithADescription) {
  Object session = NewSession();
  // A fresh session with no other call yet refuses RootAccount, and still gives a description.
  Outcome early = Call(session.get(), L"RootAccount");
  EXPECT_EQ(early.hr, DISP_E_EXCEPTION);
  EXPECT_FALSE(early.description.empty());

  Object account = RootAccount();
  AddBook(account.get(), L"from Outlook");
  Object books = Get(account.get(), L"AddressBooks");
  Args existing, missing;
  existing.Text(L"from Outlook");
  missing.Text(L"to Outlook");
  Outcome add = Call(books.get(), L"Add", existing);
  EXPECT_EQ(add.hr, DISP_E_EXCEPTION);
  // The refusal quotes the name it is about; the description is streamed as UTF-8 into the failure
  // message.
  EXPECT_NE(add.description.find(L"\"from Outlook\""), std::wstring::npos) << Utf8(add.description);
  EXPECT_FALSE(add.object);
  Outcome item = Call(books.get(), L"item", missing);
  EXPECT_EQ(item.hr, DISP_E_EXCEPTION);
  EXPECT_NE(item.description.find(L"\"to Outlook\""), std::wstring::npos) << Utf8(item.description);
  // Only the first book's line was stored; neither refusal wrote anything.
  EXPECT_EQ(StoreLines().size(), 1u);
}

TEST_F(StandinTest, LoginFailsWhenTheProfileCannotBeCreated) {
  // CREATE_NEW fails if the file already exists, and the ASSERT then stops the test. The profile
  // is then placed under this plain file, so no folder can be made for it.
  HANDLE file = CreateFileW(FilePath(L"a-file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  UseProfile(L"a-file\\profile");
  Object session = NewSession();
  Args none;
  Outcome login = Call(session.get(), L"Login", none, false);
  EXPECT_EQ(login.hr, DISP_E_EXCEPTION);
  EXPECT_NE(login.description.find(L"a-file"), std::wstring::npos) << Utf8(login.description);
}

// The field map's call under the argument kinds clients send, and calls a
// careless client might make.
TEST_F(StandinTest, ChecksArgumentsLikeAnAutomationServer) {
  enum Shape { kCardferry, kTwoArgs, kFourArgs, kNameAsNumber, kKindAsText, kEmptyValue,
               kKindAsShort, kScriptVariables };
  // what labels the trace, member is the name looked up, field is the name passed to the method,
  // and hr is the result expected from lookup or Invoke. Each accepted case uses its own field
  // name, so the stored lines show which cases ran.
  struct Case {
    const char* what;
    const wchar_t* member;
    const wchar_t* field;
    Shape shape;
    WORD flags;
    bool named;
    HRESULT hr;
  } cases[] = {
      {"as Cardferry calls it", L"add", L"Title", kCardferry, DISPATCH_METHOD, false, S_OK},
      {"name in capitals", L"ADD", L"City", kCardferry, DISPATCH_METHOD, false, S_OK},
      {"method or property get", L"Add", L"State", kCardferry,
       DISPATCH_METHOD | DISPATCH_PROPERTYGET, false, S_OK},
      {"kind as a short", L"add", L"Country", kKindAsShort, DISPATCH_METHOD, false, S_OK},
      {"script variables", L"add", L"Mail Stop", kScriptVariables, DISPATCH_METHOD, false, S_OK},
      {"unknown member", L"remove", L"-", kCardferry, DISPATCH_METHOD, false, DISP_E_UNKNOWNNAME},
      {"property put", L"add", L"-", kCardferry, DISPATCH_PROPERTYPUT, false,
       DISP_E_MEMBERNOTFOUND},
      {"two arguments", L"add", L"-", kTwoArgs, DISPATCH_METHOD, false, DISP_E_BADPARAMCOUNT},
      {"four arguments", L"add", L"-", kFourArgs, DISPATCH_METHOD, false, DISP_E_BADPARAMCOUNT},
      {"a number as name", L"add", L"-", kNameAsNumber, DISPATCH_METHOD, false,
       DISP_E_TYPEMISMATCH},
      {"a text as kind", L"add", L"-", kKindAsText, DISPATCH_METHOD, false, DISP_E_TYPEMISMATCH},
      {"an empty value", L"add", L"-", kEmptyValue, DISPATCH_METHOD, false, DISP_E_TYPEMISMATCH},
      {"a named argument", L"add", L"-", kCardferry, DISPATCH_METHOD, true, DISP_E_NONAMEDARGS},
  };
  Object account = RootAccount();
  Object book = AddBook(account.get(), L"from Outlook");
  // All cases work on this one entry, whose entry line is stored second.
  Object entries = Get(book.get(), L"AddressBookEntries");
  Args entryArgs;
  entryArgs.RefText(L"Ann").RefText(L"ann@example.com");
  Object entry = Get(entries.get(), L"Add", entryArgs);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object fields = Get(entry.get(), L"Fields");
    Args args;
    switch (c.shape) {
      case kCardferry: args.Text(c.field).Int(1).RefText(L"x"); break;
      case kTwoArgs: args.Text(c.field).Int(1); break;
      case kFourArgs: args.Text(c.field).Int(1).RefText(L"x").Int(1); break;
      case kNameAsNumber: args.Int(7).Int(1).RefText(L"x"); break;
      case kKindAsText: args.Text(c.field).Text(L"1").RefText(L"x"); break;
      case kEmptyValue: {
        VARIANT empty;
        VariantInit(&empty);
        args.Text(c.field).Int(1).InVariant(empty);
        break;
      }
      // The stored Country line shows "kind":2, so the short's value is used, not just accepted.
      case kKindAsShort: args.Text(c.field).Raw(ShortVariant(2)).RefText(L"x"); break;
      case kScriptVariables:
        args.InVariant(TextVariant(c.field)).InVariant(ShortVariant(1)).InVariant(TextVariant(L"x"));
        break;
    }
    LPOLESTR name = const_cast<LPOLESTR>(c.member);
    DISPID id;
    // The unknown-member case stops here with DISP_E_UNKNOWNNAME and never reaches Invoke. "ADD"
    // and "Add" resolve, so names match regardless of case.
    HRESULT hr = fields.get()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
      // DISPPARAMS lists arguments from last to first, hence the reversed copy.
      std::vector<VARIANT> block = args.Reversed();
      DISPID namedId = 0;
      // The named case passes one named argument with DISPID 0, which the server refuses with
      // DISP_E_NONAMEDARGS.
      DISPPARAMS params = {block.data(), c.named ? &namedId : nullptr,
                           static_cast<UINT>(block.size()), c.named ? 1u : 0u};
      EXCEPINFO exception = {};
      hr = fields.get()->Invoke(id, IID_NULL, 0, c.flags, &params, nullptr, &exception, nullptr);
    }
    EXPECT_EQ(hr, c.hr);
  }

  Lines lines = StoreLines();
  // The book and entry lines are skipped; the rest must be just the five accepted cases, in case
  // order.
  Lines fieldLines(lines.begin() + 2, lines.end());
  EXPECT_EQ(fieldLines, Lines({
                            R"({"op":"field","entry":1,"name":"Title","kind":1,"value":"x"})",
                            R"({"op":"field","entry":1,"name":"City","kind":1,"value":"x"})",
                            R"({"op":"field","entry":1,"name":"State","kind":1,"value":"x"})",
                            R"({"op":"field","entry":1,"name":"Country","kind":2,"value":"x"})",
                            R"({"op":"field","entry":1,"name":"Mail Stop","kind":1,"value":"x"})",
                        }));
}

// DllCanUnloadNow must answer S_FALSE while any server object lives and S_OK once the count is
// back to 0.
TEST_F(StandinTest, CountsItsLiveObjectsUntilAllAreReleased) {
  HMODULE server = GetModuleHandleA(STANDIN_DLL_NAME);
  ASSERT_TRUE(server);
  auto canUnload = Export<HRESULT(WINAPI*)()>(server, "DllCanUnloadNow");
  ASSERT_TRUE(canUnload);
  ASSERT_EQ(LiveObjects(), 0);
  {
    Object account = RootAccount();
    Object book = AddBook(account.get(), L"from Outlook");
    Object entries = Get(book.get(), L"AddressBookEntries");
    Args entryArgs;
    entryArgs.RefText(L"Ann").RefText(L"ann@example.com");
    Object entry = Get(entries.get(), L"Add", entryArgs);
    Object fields = Get(entry.get(), L"Fields");
    // session, account, book, entries, entry, fields; the books collection
    // was let go inside AddBook.
    EXPECT_EQ(LiveObjects(), 6);
    EXPECT_EQ(canUnload(), S_FALSE);
    // A refused call hands out nothing.
    Object books = Get(account.get(), L"AddressBooks");
    Args again;
    again.Text(L"from Outlook");
    EXPECT_EQ(Call(books.get(), L"Add", again).hr, DISP_E_EXCEPTION);
    // 7: the books collection now held adds one, and the refused Add added none.
    EXPECT_EQ(LiveObjects(), 7);
    session_.Clear();
  }
  EXPECT_EQ(LiveObjects(), 0);
  EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
}  // namespace standin_test
