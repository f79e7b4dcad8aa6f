// A complete conversion through the window against the stand-in mail client:
// where the busy cursor shows while the run works, the button after it, the
// Open dialog after it, and the program ending after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"
#include "tests/support/store.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/dialoguser.h"
#include "tests/window/formfixture.h"
#include "tests/window/program.h"
#include "tests/support/usertexts.h"

namespace windowtest {
namespace {

using namespace column;

const std::vector<std::string> kRunCaptions = {
    usertext::kRemoving,    usertext::kClosingTemp, usertext::kPreparing,
    usertext::kOpeningTemp, usertext::kPosting,     usertext::kDone};

// A folder with a two-contact export, and the stand-in's profile and journal
// in it. No run changes the export.
class Workplace {
 public:
  Workplace() : folder_(NewTempFolder("window")) {
    bytes_ = OutlookHeader() + "\r\n";
    for (const char* name : {"Ann", "Bob"}) {
      bytes_ += OutlookLine({{kFirst, name}, {kLast, "Lee"}, {kEmail, std::string(name) + "@example.com"}});
      bytes_ += "\r\n";
    }
    WriteBytes(Export(), bytes_);
    SetEnvironmentVariableA("POSTVANE_HOME", Home().c_str());
    SetEnvironmentVariableA("POSTVANE_JOURNAL", (folder_ + "\\journal.jsonl").c_str());
    SetEnvironmentVariableA("POSTVANE_FAIL", nullptr);
    SetEnvironmentVariableA("POSTVANE_DUPLICATE_BOOKS", nullptr);
  }
  ~Workplace() { EXPECT_EQ(ReadBytes(Export()), bytes_) << "the export changed"; }
  std::string Export() const { return folder_ + "\\contacts.csv"; }
  std::string Scratch() const { return folder_ + "\\pvcnvt.cvt"; }
  std::string Home() const { return folder_ + "\\home"; }
  std::vector<Json> Journal() const { return ReadJsonLines(folder_ + "\\journal.jsonl"); }
  std::size_t Entries() const { return ReadStore(Home()).EntriesOf("from Outlook").size(); }

 private:
  std::string folder_;
  std::string bytes_;
};

// Each caption the Convert button is given, with the cursor showing at that
// moment under the resting pointer.
struct Step {
  std::string caption;
  HCURSOR cursor;
};

LRESULT CALLBACK RecordStep(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR steps) {
  if (msg == WM_SETTEXT && lp)
    reinterpret_cast<std::vector<Step>*>(steps)->push_back({windowtest::SetTextOf(w, lp), GetCursor()});
  return DefSubclassProc(w, msg, wp, lp);
}

class RunRecorder {
 public:
  explicit RunRecorder(HWND button) : button_(button) {
    SetWindowSubclass(button_, RecordStep, 1, reinterpret_cast<DWORD_PTR>(&steps_));
  }
  ~RunRecorder() { RemoveWindowSubclass(button_, RecordStep, 1); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const Step& s : steps_) captions.push_back(s.caption);
    return captions;
  }
  const std::vector<Step>& Steps() const { return steps_; }

 private:
  HWND button_;
  std::vector<Step> steps_;
};

// Where the pointer rests during a run, and the cursor it shows at each of
// the six captions and after the run: W busy, A arrow, I text beam.
struct Resting {
  const char* name;
  HWND (*window)(TForm1&);  // null: a bare spot of the client area
  const char* cursors;
};

void PrintTo(const Resting& r, std::ostream* os) { *os << r.name; }

HCURSOR CursorFor(char c) {
  switch (c) {
    case 'W': return LoadCursor(nullptr, IDC_WAIT);
    case 'I': return LoadCursor(nullptr, IDC_IBEAM);
    default: return LoadCursor(nullptr, IDC_ARROW);
  }
}

class BusyCursorDuringARun : public ::testing::TestWithParam<Resting> {};

// The form and Convert are busy from the first caption on, the memo from
// the second; the form turns back first, before "&Convert", the button and
// the memo after it. The file name box and the Open button never change.
TEST_P(BusyCursorDuringARun, FollowsTheSteps) {
  Workplace place;
  MainWindow window;
  TForm1& f = window.form();
  const Resting& rest = GetParam();
  POINT p;
  if (rest.window) {
    RECT r;
    GetWindowRect(rest.window(f), &r);
    p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  } else {
    p = {MulDiv(200, forms::ScreenDpi(), 96), MulDiv(12, forms::ScreenDpi(), 96)};
    ClientToScreen(window.hwnd(), &p);
  }
  SetCursorPos(p.x, p.y);
  ASSERT_TRUE(WaitFor([&] {
    Pump();
    return GetCursor() == CursorFor(rest.cursors[6]);
  }, 5000)) << "the pointer did not settle";

  SetWindowTextA(f.Edit1.Handle(), place.Export().c_str());
  RunRecorder recorder(f.Button1.Handle());
  BoxWatcher watcher;
  SendMessageA(f.Button1.Handle(), BM_CLICK, 0, 0);
  HCURSOR after = GetCursor();

  ASSERT_TRUE(watcher.Boxes().empty()) << watcher.Boxes()[0].text;
  ASSERT_EQ(recorder.Captions(), kRunCaptions);
  for (std::size_t i = 0; i < kRunCaptions.size(); ++i) {
    EXPECT_EQ(recorder.Steps()[i].cursor, CursorFor(rest.cursors[i])) << "at " << kRunCaptions[i];
  }
  EXPECT_EQ(after, CursorFor(rest.cursors[6])) << "after the run";
}

INSTANTIATE_TEST_SUITE_P(
    Spots, BusyCursorDuringARun,
    ::testing::Values(Resting{"ClientArea", nullptr, "WWWWWAA"},
                      Resting{"Label", [](TForm1& f) { return f.Label1.Handle(); }, "WWWWWAA"},
                      Resting{"Convert", [](TForm1& f) { return f.Button1.Handle(); }, "WWWWWWA"},
                      Resting{"Memo", [](TForm1& f) { return f.Memo1.Handle(); }, "IWWWWWI"},
                      Resting{"FileNameBox", [](TForm1& f) { return f.Edit1.Handle(); }, "IIIIIII"},
                      Resting{"Open", [](TForm1& f) { return f.BitBtn1.Handle(); }, "AAAAAAA"}),
    [](const ::testing::TestParamInfo<Resting>& info) { return std::string(info.param.name); });

// After a complete run the button reads "&Convert", Alt+C still presses it,
// and the Open dialog now starts in the program's folder.
TEST(AfterARun, AltCRunsAgainAndOpenStartsInTheProgramsFolder) {
  Workplace place;
  MainWindow window;
  TForm1& f = window.form();
  SetWindowTextA(f.Edit1.Handle(), place.Export().c_str());
  BoxWatcher watcher;
  SendMessageA(f.Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(WindowText(f.Button1.Handle()), usertext::kDone);
  EXPECT_EQ(place.Entries(), 2u);

  {
    RunRecorder recorder(f.Button1.Handle());
    PostAltKey(f.Edit1.Handle(), 'c');
    Pump();
    EXPECT_EQ(recorder.Captions(), kRunCaptions);
  }
  EXPECT_EQ(place.Entries(), 4u);
  EXPECT_TRUE(watcher.Boxes().empty());

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string programFolder(self, std::string(self).find_last_of('\\'));
  DialogUser user("");
  SendMessageA(f.BitBtn1.Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(LongPath(user.Seen().folder), LongPath(programFolder));
  EXPECT_EQ(user.Seen().fileName, "");
}

// The program on its own: a run typed and started from the keyboard, then
// the window closed between runs.
TEST(ProgramRun, ConvertsThenClosesWithExitCodeZeroLeavingTheScratchFile) {
  Workplace place;
  Program program(CARDFERRY_EXE);
  HWND form = program.MainWindow();
  ASSERT_NE(form, nullptr);
  std::vector<HWND> parts = program.Components();
  ASSERT_EQ(parts.size(), 5u);
  BoxWatcher watcher(Answer::OkButton, program.Id());

  SendMessageA(parts[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(place.Export().c_str()));
  PostAltKey(parts[0], 'c');
  auto caption = [&] {
    char text[128] = {};
    GetWindowTextA(parts[1], text, sizeof text);  // read without asking the busy program
    return std::string(text);
  };
  ASSERT_TRUE(WaitFor([&] { return caption() == usertext::kDone; })) << "stopped at " << caption();
  EXPECT_TRUE(watcher.Boxes().empty());
  EXPECT_EQ(place.Entries(), 2u);

  PostMessageA(form, WM_CLOSE, 0, 0);
  DWORD code = 1234;
  ASSERT_TRUE(program.WaitForExit(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(FileExists(place.Scratch())) << "the scratch file stays";
  EXPECT_TRUE(FileExists(place.Export()));

  // The server's objects were all released before the program ended, the
  // books collection after the import loop's last call.
  std::vector<Json> journal = place.Journal();
  ASSERT_FALSE(journal.empty());
  std::size_t lastCall = 0, booksReleased = 0;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i]["call"].text == "Invoke") lastCall = i;
    if (journal[i]["call"].text == "Release" && journal[i]["object"].text == "books") booksReleased = i;
  }
  EXPECT_GT(booksReleased, lastCall);
  const Json& last = journal.back();
  EXPECT_EQ(last["event"].text, "detach");
  EXPECT_EQ(last["live"].Int(), 0);
}

}  // namespace
}  // namespace windowtest
