// Faults on demand (POSTVANE_FAIL) and the call journal (POSTVANE_JOURNAL).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/standin/fixture.h"

namespace standin_test {
namespace {

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// A Cardferry run in small: the session opening (Add, else item), then two
// contacts with the fields Title and Department, stopping where Cardferry
// would. Notes each call that did not simply succeed as
// "object.member#n=what", n counting the calls of that member.
class Conversation {
 public:
  template <typename NewSession>
  std::string Run(NewSession newSession) {
    Object session;
    HRESULT hr = newSession(session);
    if (FAILED(hr)) {
      Note("factory.create", Hex(hr));
      return notes_;
    }
    Args none;
    Step(session, "session.Login", L"Login", none, false);
    Object account = Step(session, "session.RootAccount", L"RootAccount", none).object;
    if (!account) return notes_;
    Object books = Step(account, "account.AddressBooks", L"AddressBooks", none).object;
    Args name;
    name.Text(L"from Outlook");
    Object book = books ? Step(books, "books.Add", L"Add", name).object : Object();
    if (!book) {
      books = Step(account, "account.AddressBooks", L"AddressBooks", none).object;
      if (books) book = Step(books, "books.item", L"item", name).object;
    }
    if (!book) return notes_;

    const wchar_t* contacts[][4] = {{L"Dr. Ann Lee", L"ann@example.com", L"Dr.", L"Sales"},
                                    {L"Bo Berg", L"bo@example.com", L"Mr.", L"Legal"}};
    for (const auto& c : contacts) {
      Object entries = Step(book, "book.AddressBookEntries", L"AddressBookEntries", none).object;
      if (!entries) return notes_;
      Args entryArgs;
      entryArgs.RefText(c[0]).RefText(c[1]);
      Object entry = Step(entries, "entries.Add", L"Add", entryArgs).object;
      NoteRewrites("entries.Add", entryArgs, {0, 1}, {c[0], c[1]});
      if (!entry) return notes_;
      const wchar_t* rows[][2] = {{L"Title", c[2]}, {L"Department", c[3]}};
      for (const auto& row : rows) {
        Object fields = Step(entry, "entry.Fields", L"Fields", none).object;
        if (!fields) break;
        Args fieldArgs;
        fieldArgs.Text(row[0]).Int(1).RefText(row[1]);
        HRESULT added = Step(fields, "fields.add", L"add", fieldArgs, false).hr;
        NoteRewrites("fields.add", fieldArgs, {2}, {row[1]});
        if (FAILED(added)) break;
      }
    }
    return notes_;
  }

 private:
  Outcome Step(const Object& object, const std::string& key, const wchar_t* member, Args& args,
               bool wantsObject = true) {
    ++calls_[key];
    Outcome outcome = Call(object.get(), member, args, wantsObject);
    if (outcome.lookupFailed && outcome.hr == DISP_E_UNKNOWNNAME)
      Note(key, "unknown name");
    else if (outcome.hr == DISP_E_EXCEPTION)
      Note(key, outcome.description.empty() ? "exception without description" : "exception");
    else if (FAILED(outcome.hr))
      Note(key, Hex(outcome.hr));
    else if (wantsObject && !outcome.object)
      Note(key, outcome.vt == VT_I4 ? "I4 " + std::to_string(outcome.number) : "no object");
    return outcome;
  }

  void NoteRewrites(const std::string& key, const Args& args, std::vector<std::size_t> indexes,
                    std::vector<std::wstring> sent) {
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      std::wstring now = args.TextAt(indexes[i]);
      if (now != sent[i]) Note(key, "rewritten to '" + Utf8(now) + "'");
    }
  }

  void Note(const std::string& key, const std::string& what) {
    if (!notes_.empty()) notes_ += ' ';
    notes_ += key + '#' + std::to_string(calls_[key] ? calls_[key] : 1) + '=' + what;
  }

  std::map<std::string, int> calls_;
  std::string notes_;
};

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines) n += line.find(text) != std::string::npos;
  return n;
}

TEST_F(StandinTest, FailsCallsAsTheFaultRulesSay) {
  struct Case {
    const wchar_t* rules;
    std::string notes;
    int entries, fields;
  } cases[] = {
      {L"", "", 2, 4},
      {L"factory.create=error", "factory.create#1=0x80004005", 0, 0},
      {L"factory.create=hr:80040154", "factory.create#1=0x80040154", 0, 0},
      {L"session.Login=error", "session.Login#1=exception session.RootAccount#1=exception", 0, 0},
      {L"session.RootAccount=notobject", "session.RootAccount#1=I4 0", 0, 0},
      {L"books.Add=error", "books.Add#1=exception books.item#1=exception", 0, 0},
      {L"book.AddressBookEntries=unknown", "book.AddressBookEntries#1=unknown name", 0, 0},
      {L"entries.Add#2=error", "entries.Add#2=exception", 1, 2},
      {L"entry.Fields#3=hr:80070005", "entry.Fields#3=0x80070005", 2, 2},
      {L"fields.add:Department=error", "fields.add#2=exception fields.add#4=exception", 2, 2},
      {L"fields.add:Title=rewrite:Prof., fields.add:Department#1=hr:0x8000FFFF",
       "fields.add#1=rewritten to 'Prof.' fields.add#2=0x8000FFFF fields.add#3=rewritten to 'Prof.'",
       2, 3},
      {L"entries.add=rewrite:", "entries.Add#1=rewritten to '' entries.Add#1=rewritten to '' "
       "entries.Add#2=rewritten to '' entries.Add#2=rewritten to ''", 2, 4},
      // A slow call is done all the same. (exit ends the process: see the
      // cross-process tests.)
      {L"entries.Add#2=delay:50", "", 2, 4},
      // A rule the server cannot read keeps every session from starting.
      {L"fields.add=delay:soon", "factory.create#1=0x80070057", 0, 0},
      {L"factory.create=exit", "factory.create#1=0x80070057", 0, 0},
      {L"fields.remove=error", "factory.create#1=0x80070057", 0, 0},
      {L"fields.add=teapot", "factory.create#1=0x80070057", 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.rules));
    UseProfile(L"profile" + std::to_wstring(++n));
    SetEnvironmentVariableW(L"POSTVANE_FAIL", c.rules);
    EXPECT_EQ(Conversation().Run([this](Object& s) { return NewSession(s); }), c.notes);
    std::vector<std::string> store = StoreLines();
    EXPECT_EQ(CountLines(store, "\"op\":\"entry\""), c.entries);
    EXPECT_EQ(CountLines(store, "\"op\":\"field\""), c.fields);
    // A rewrite changes what the client holds, not what was stored.
    EXPECT_EQ(CountLines(store, "Prof."), 0);
    EXPECT_EQ(LiveObjects(), 0);
  }
}

// "#n" counts on across the sessions of a process while the rules stay the
// same, and starts again when they change.
TEST_F(StandinTest, CountsRuleMatchesPerProcessUntilTheRulesChange) {
  auto loginResult = [this]() {
    Object session = NewSession();
    Args none;
    return Call(session.get(), L"Login", none, false).hr;
  };
  SetEnvironmentVariableW(L"POSTVANE_FAIL", L"session.Login#2=hr:80004005");
  EXPECT_EQ(loginResult(), S_OK);
  EXPECT_EQ(loginResult(), E_FAIL);
  EXPECT_EQ(loginResult(), S_OK);
  SetEnvironmentVariableW(L"POSTVANE_FAIL", L"session.Login#2=hr:80004005,");
  EXPECT_EQ(loginResult(), S_OK);
  EXPECT_EQ(loginResult(), E_FAIL);
}

TEST_F(StandinTest, JournalsLookupsAndCallsWithTheirArguments) {
  std::wstring journal = FilePath(L"journal.jsonl");
  SetEnvironmentVariableW(L"POSTVANE_JOURNAL", journal.c_str());
  Object account = RootAccount();
  Object books = Get(account.get(), L"AddressBooks");
  Args name;
  name.Text(L"from Outlook");
  Object book = Get(books.get(), L"Add", name);
  Object entries = Get(book.get(), L"AddressBookEntries");
  Args entryArgs;
  entryArgs.RefText(L"Dr. Ann Lee").RefText(L"ann@example.com");
  Object entry = Get(entries.get(), L"aDD", entryArgs);

  std::vector<std::string> lines = ReadLines(journal);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            R"({"call":"GetIDsOfNames","object":"entries","member":"aDD","hr":"0x00000000"})");
  EXPECT_EQ(lines.back(),
            R"({"call":"Invoke","object":"entries","member":"aDD","flags":1,"args":[)"
            R"({"vt":"BSTR|BYREF","value":"ann@example.com"},)"
            R"({"vt":"BSTR|BYREF","value":"Dr. Ann Lee"}],"hr":"0x00000000"})");
}

}  // namespace
}  // namespace standin_test
