// The real program used as an impatient or unlucky user uses it: clicks and
// keys while a run works, a device typed for the export, contacts that did
// not fully arrive, paths typed in every way Windows takes them, and exports
// saved in Unicode. Cardferry.exe runs as a process of its own, against the
// stand-in mail client, and is driven with real input where the case needs it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"
#include "tests/support/store.h"
#include "tests/support/usertexts.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/formfixture.h"
#include "tests/window/program.h"

namespace windowtest {
namespace {

using namespace column;

std::wstring Wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}


std::string ExportOf(const std::vector<std::string>& lines) {
  std::string bytes = OutlookHeader() + "\r\n";
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string Contact(const std::string& first, const std::string& last) {
  return OutlookLine({{kFirst, first}, {kLast, last}, {kEmail, first + "@example.com"}});
}

// The program started in a folder of its own with a stand-in profile there,
// driven through faults::DrivenProgram. The export written into the folder
// must be left as it was.
//
// Helpers that check something take the caller's file and line, so that a
// failure names the test's own line.
class Desk {
 public:
  explicit Desk(const std::string& faults = "", const std::wstring& subfolder = L"",
                const char* file = __builtin_FILE(), int line = __builtin_LINE())
      : folder_(NewTempFolder("hostile")), faults_(faults), file_(file), line_(line) {
    ::testing::ScopedTrace trace(file_, line_, "the desk made here");
    wfolder_ = Wide(folder_);
    if (!subfolder.empty()) {
      for (std::size_t at = 0; (at = subfolder.find(L'\\', at + 1)) != std::wstring::npos;)
        CreateDirectoryW(LongForm(wfolder_ + L"\\" + subfolder.substr(0, at)).c_str(), nullptr);
      wfolder_ += L"\\" + subfolder;
      EXPECT_TRUE(CreateDirectoryW(LongForm(wfolder_).c_str(), nullptr));
    }
  }
  ~Desk() {
    ::testing::ScopedTrace trace(file_, line_, "the desk made here");
    if (!exportBytes_.empty()) {
      EXPECT_EQ(ReadBytes(ExportPath()), exportBytes_) << "the export changed";
    }
  }

  void WriteExport(const std::string& bytes, const std::wstring& name = L"contacts.csv") {
    exportName_ = name;
    exportBytes_ = bytes;
    WriteBytes(ExportPath(), bytes);
  }
  std::wstring ExportPath() const { return wfolder_ + L"\\" + exportName_; }
  std::wstring Folder() const { return wfolder_; }
  std::string Scratch() const { return ReadBytes(wfolder_ + L"\\pvcnvt.cvt"); }

  // Starts Cardferry.exe with its working folder here (above the export's
  // subfolder, if it has one).
  void Start(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    ::testing::ScopedTrace trace(file, line, "started here");
    program_.reset(new faults::DrivenProgram(folder_, faults_, false, folder_));
    ASSERT_TRUE(program_->Started()) << "no window";
    ASSERT_EQ(program_->Components().size(), 5u);
  }
  HWND form() const { return program_->Form(); }
  DWORD Id() const { return program_->Id(); }
  HWND box() const { return program_->FileNameBox(); }
  HWND convert() const { return program_->ConvertButton(); }
  BoxWatcher& watcher() { return program_->Watcher(); }

  void Type(const std::wstring& text) { program_->Type(text); }
  std::string Caption() const { return program_->ConvertCaption(); }
  bool WaitForCaption(const std::string& caption, DWORD ms = 30000) const {
    return program_->WaitForCaption(caption, ms);
  }
  // The run has reached the mail client: the stand-in has begun its journal.
  bool RunBegun() const { return program_ && !program_->Journal().empty(); }
  int Logins() const { return program_->Logins(); }
  // The entries, with their texts in UTF-8 as the mail client was given them.
  std::vector<StoredEntry> Entries() const {
    return program_->StoreNow(StoreTexts::Utf8).entries;
  }

  bool WaitForExit(DWORD* code) { return program_->WaitForExit(code); }
  void Close(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    ::testing::ScopedTrace trace(file, line, "closed here");
    DWORD code = 1234;
    EXPECT_TRUE(program_->Close(&code));
    EXPECT_EQ(code, 0u);
  }

 private:
  std::string folder_;
  std::string faults_;
  const char* file_;
  int line_;
  std::wstring wfolder_;
  std::wstring exportName_;
  std::string exportBytes_;
  std::unique_ptr<faults::DrivenProgram> program_;
};

// Real input, as the mouse and the keyboard make it.
void MouseButton(DWORD flags) {
  INPUT input = INPUT();
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}
void ClickOn(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Sleep(50);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
}
void PressKey(WORD vk) {
  INPUT input[2] = {INPUT(), INPUT()};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = vk;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof input[0]);
}

void PressAltKey(WORD vk) {
  INPUT keys[4] = {INPUT(), INPUT(), INPUT(), INPUT()};
  for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[3].ki.wVk = VK_MENU;
  keys[1].ki.wVk = keys[2].ki.wVk = vk;
  keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, keys, sizeof keys[0]);
}
// Asks the program: only once it is idle.
std::wstring BoxText(HWND box) {
  wchar_t text[1024] = {};
  SendMessageW(box, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

// -- Clicks and keys while a run works --------------------------------------

// One click, one run: what the user does while the run holds the window.
// What would start a run is dropped at its end; everything else is
// delivered after it.
struct Impatience {
  const char* name;
  std::function<void(Desk&)> act;  // while the run works
  const wchar_t* typed;             // what the file name box then gains
  bool opensDialog;                 // the Open dialog after the run
};

void PrintTo(const Impatience& c, std::ostream* os) { *os << c.name; }

class WhileARunWorks : public ::testing::TestWithParam<Impatience> {};

// A point of the window's close button (the title bar's X), asked of the
// window while it is idle.
POINT CloseButtonOf(HWND form) {
  RECT r;
  GetWindowRect(form, &r);
  for (LONG y = r.top; y < r.top + 40; y += 2)
    for (LONG x = r.right - 1; x > r.right - 80; x -= 2)
      if (SendMessageA(form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return {x - 3, y + 3};
  return {-1, -1};
}

// The run held up in logging in: the stand-in takes 4 s over it, time
// enough for a test to act while it works even on a machine busy with
// other tests, whose program may be held up for a second or more.
const char kSlowLogin[] = "session.Login=delay:4000";

// Two contacts, Convert clicked, and the run held up in logging in
// (kSlowLogin). `closeButton`, when given, gets where the
// window's close button is, found before the run.
void StartASlowRun(Desk& desk, POINT* closeButton = nullptr, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
  ::testing::ScopedTrace trace(file, line, "the slow run started here");
  desk.WriteExport(ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")}));
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  SetForegroundWindow(desk.form());
  if (closeButton) *closeButton = CloseButtonOf(desk.form());
  desk.Type(desk.ExportPath());
  // A click that comes before the window takes input, on a machine busy
  // with other tests, is lost: clicked again until the run begins. One that
  // comes while the run works is ignored, as the tests below show.
  bool begun = false;
  for (int click = 0; click < 4 && !begun; ++click) {
    SetForegroundWindow(desk.form());
    ClickOn(desk.convert());
    begun = WaitFor([&] { return desk.RunBegun(); }, 5000);
  }
  ASSERT_TRUE(begun) << "the run did not start";
}

// Into the file name box, at its end: a click on it, End, then the keys.
void TypeIntoTheBox(Desk& desk, const char* keys) {
  ClickOn(desk.box());
  PressKey(VK_END);
  for (const char* k = keys; *k; ++k) PressKey(static_cast<WORD>(*k >= 'a' && *k <= 'z' ? *k - 32 : *k));
}

TEST_P(WhileARunWorks, NothingStartsASecondRunButAClickAfterItDoes) {
  const Impatience& c = GetParam();
  Desk desk(kSlowLogin);
  ASSERT_NO_FATAL_FAILURE(StartASlowRun(desk));
  Sleep(150);
  c.act(desk);

  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  if (c.opensDialog) {
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      std::vector<HWND> dialogs = ProcessDialogs(desk.Id());
      dialog = dialogs.empty() ? nullptr : dialogs[0];
      return dialog != nullptr;
    })) << "the click on Open was lost";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return ProcessDialogs(desk.Id()).empty(); }));
  }
  Sleep(5000);  // a second run would have logged in by now (kSlowLogin)
  EXPECT_EQ(desk.Logins(), 1);
  EXPECT_EQ(desk.Entries().size(), 2u) << "contacts posted twice";
  EXPECT_TRUE(desk.watcher().Boxes().empty());
  EXPECT_TRUE(ProcessDialogs(desk.Id()).empty()) << "a dialog opened after the run";
  EXPECT_EQ(BoxText(desk.box()), desk.ExportPath() + c.typed) << "typing lost or cut";

  // Once the run has ended, a click starts one as before.
  desk.Type(desk.ExportPath());
  ClickOn(desk.convert());
  ASSERT_TRUE(WaitFor([&] { return desk.Logins() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return desk.Entries().size() == 4u; }));
  EXPECT_TRUE(desk.WaitForCaption(usertext::kDone));
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Impatient, WhileARunWorks,
    ::testing::Values(
        Impatience{"ClickAgain", [](Desk& d) { ClickOn(d.convert()); }, L"", false},
        Impatience{"PressEnter", [](Desk&) { PressKey(VK_RETURN); }, L"", false},
        Impatience{"PressSpace", [](Desk&) { PressKey(VK_SPACE); }, L"", false},
        Impatience{"PressAltC", [](Desk&) { PressAltKey('C'); }, L"", false},
        Impatience{"PostedClick", [](Desk& d) { PostMessageA(d.convert(), BM_CLICK, 0, 0); }, L"",
                   false},
        Impatience{"PostedAltC", [](Desk& d) { PostAltKey(d.box(), 'c'); }, L"", false},
        Impatience{"TypeIntoTheBox", [](Desk& d) { TypeIntoTheBox(d, "x1"); }, L"x1", false},
        // Typing, then Alt+C and Enter on Convert: the typing stays, the
        // keys on Convert start nothing.
        Impatience{"TypeThenConvert",
                   [](Desk& d) {
                     TypeIntoTheBox(d, "ab");
                     PressAltKey('C');
                     ClickOn(d.convert());
                     PressKey(VK_RETURN);
                   },
                   L"ab", false},
        Impatience{"ClickOpen",
                   [](Desk& d) {
                     HWND open = GetWindow(d.convert(), GW_HWNDNEXT);
                     ClickOn(open);
                   },
                   L"", true},
        Impatience{"PressAltO", [](Desk&) { PressAltKey('O'); }, L"", true}),
    [](const ::testing::TestParamInfo<Impatience>& info) { return std::string(info.param.name); });

// A press on Convert made while a run works and let go only after it, with
// the mouse or with Space on the focused button, starts nothing either.
class PressedDuringARun : public ::testing::TestWithParam<const char*> {};

TEST_P(PressedDuringARun, AndLetGoAfterItStartsNothing) {
  const bool mouse = std::string(GetParam()) == "Mouse";
  Desk desk(kSlowLogin);
  ASSERT_NO_FATAL_FAILURE(StartASlowRun(desk));  // Convert has the focus
  INPUT key = INPUT();
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = VK_SPACE;
  Sleep(150);
  if (mouse) {
    MouseButton(MOUSEEVENTF_LEFTDOWN);  // the cursor is still on Convert
  } else {
    SendInput(1, &key, sizeof key);
  }
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  Sleep(300);
  if (mouse) {
    MouseButton(MOUSEEVENTF_LEFTUP);
  } else {
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &key, sizeof key);
  }
  Sleep(5000);  // a second run would have logged in by now (kSlowLogin)
  EXPECT_EQ(desk.Logins(), 1);
  EXPECT_EQ(desk.Entries().size(), 2u) << "contacts posted twice";
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(Ways, PressedDuringARun, ::testing::Values("Mouse", "Space"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Closing the window while a run works closes it once the run has ended,
// with every contact posted.
class ClosedWhileARunWorks : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosedWhileARunWorks, EndsTheProgramAfterTheRun) {
  const std::string way = GetParam();
  Desk desk(kSlowLogin);
  POINT closeButton{};
  ASSERT_NO_FATAL_FAILURE(StartASlowRun(desk, &closeButton));
  if (way == "AltF4") {
    PressAltKey(VK_F4);
  } else if (way == "CloseButton") {
    ASSERT_GE(closeButton.x, 0) << "no close button found";
    SetCursorPos(closeButton.x, closeButton.y);
    Sleep(50);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
  } else {
    PostMessageA(desk.form(), WM_CLOSE, 0, 0);
  }
  DWORD code = 1234;
  ASSERT_TRUE(desk.WaitForExit(&code)) << "the window stayed";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(desk.Entries().size(), 2u);
  EXPECT_EQ(desk.Logins(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosedWhileARunWorks,
                         ::testing::Values("AltF4", "CloseButton", "CloseMessage"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// A double click on Convert is one click, however short the run.
TEST(DoubleClick, OnConvertRunsOnce) {
  Desk desk;
  desk.WriteExport(ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")}));
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  SetForegroundWindow(desk.form());
  desk.Type(desk.ExportPath());
  ClickOn(desk.convert());
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  Sleep(1000);
  EXPECT_EQ(desk.Logins(), 1);
  EXPECT_EQ(desk.Entries().size(), 2u);
  desk.Close();
}

// A click that another program sends to Convert while the window waits for
// input (BM_CLICK, as tools that drive windows send it) runs inside that
// wait. Keys that come during the run, Tab back to the file name box and
// typing, take effect as soon as the run has ended, with nothing more
// coming: after its last caption, or after the box that ends it.
//
// Nothing else may bring them out: the box has painted its text before the
// click, the pointer is out of the window's way, the focus is on Convert
// (the click put it there), where no caret blinks, and the keys are posted,
// for under Wine the last message of real input can stay queued past the run.
struct SentClick {
  const char* name;
  const char* faults;  // beside the slow login
  std::size_t boxes;
};

void PrintTo(const SentClick& c, std::ostream* os) { *os << c.name; }

class StartedByASentClick : public ::testing::TestWithParam<SentClick> {};

TEST_P(StartedByASentClick, TakesTheKeysOfItsTimeOnceItEnds) {
  const SentClick& c = GetParam();
  Desk desk(std::string(kSlowLogin) + c.faults);
  desk.WriteExport(ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")}));
  SetCursorPos(0, 0);
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  SetForegroundWindow(desk.form());
  desk.Type(desk.ExportPath());
  Sleep(500);  // the box has painted its new text
  // Sent, not posted, and without waiting for the run: the keys come meanwhile.
  ASSERT_TRUE(SendNotifyMessageW(desk.convert(), BM_CLICK, 0, 0));
  ASSERT_TRUE(WaitFor([&] { return desk.RunBegun(); })) << "the run did not start";
  Sleep(150);
  // Keys go to the focus, Convert, whatever window they were meant for: from
  // there past Open and the instructions round to the file name box, then
  // to its end.
  for (WPARAM key : {WPARAM(VK_TAB), WPARAM(VK_TAB), WPARAM(VK_TAB), WPARAM(VK_END), WPARAM('X'), WPARAM('1')})
    PostKey(desk.box(), key);

  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  ASSERT_TRUE(desk.watcher().WaitForBoxes(c.boxes));
  // Asked with a sent message, which the program answers inside its wait
  // for input without leaving it.
  const std::wstring typed = desk.ExportPath() + L"x1";
  EXPECT_TRUE(WaitFor([&] { return BoxText(desk.box()) == typed; }, 5000))
      << "the keys wait for more input: " << ::testing::PrintToString(BoxText(desk.box()));
  EXPECT_EQ(desk.Logins(), 1);
  EXPECT_EQ(desk.Entries().size(), 2u);
  EXPECT_EQ(desk.watcher().Boxes().size(), c.boxes);
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StartedByASentClick,
    ::testing::Values(SentClick{"Quietly", "", 0},
                      SentClick{"WithTheLossBox", ",fields.add:Department=error", 1}),
    [](const ::testing::TestParamInfo<SentClick>& info) { return std::string(info.param.name); });

// -- Devices, pipes and folders typed for the export ------------------------

// Only files are read. A device, a pipe or a folder is refused at once,
// before anything of the session; the program goes on.
class NotAFile : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(NotAFile, IsRefusedAtOnceAndTheProgramGoesOn) {
  Desk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  std::wstring typed = GetParam();
  if (typed == L"<folder>") typed = desk.Folder();
  if (typed.rfind(L"<folder>\\", 0) == 0) typed = desk.Folder() + typed.substr(8);
  desk.Type(typed);
  PostAltKey(desk.box(), 'c');
  ASSERT_TRUE(desk.watcher().WaitForBoxes(1, 10000)) << "no answer: the program hangs";
  EXPECT_EQ(desk.watcher().Boxes()[0].text, usertext::kCannotOpenExport);
  EXPECT_EQ(desk.Logins(), 0);
  EXPECT_EQ(desk.Caption(), usertext::kConvertFile);
  EXPECT_EQ(desk.Scratch(), "<missing>");
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(Devices, NotAFile,
                         ::testing::Values(L"COM1", L"aux.csv", L"CON", L"<folder>\\nul.txt",
                                           L"\\\\.\\COM1", L"\\\\.\\pipe\\cardferry", L"<folder>",
                                           L"\\\\?\\GLOBALROOT\\Device\\Null", L"\\??\\COM1",
                                           L"\\\\?\\pipe\\cardferry"));

// -- The boxes of a run: what it lost, and keys pressed before them ---------

// What a run did not post as the export held it is said once, at its end,
// after the caption has come back, as a warning; a run that lost nothing
// says nothing.
struct Loss {
  const char* name;
  const char* faults;
  std::function<std::string()> exportBytes;
  std::size_t entries;
  std::string message;  // empty: no box
};

void PrintTo(const Loss& c, std::ostream* os) { *os << c.name; }

class ALossyRun : public ::testing::TestWithParam<Loss> {};

TEST_P(ALossyRun, EndsWithOneBoxThatSaysSo) {
  const Loss& c = GetParam();
  Desk desk(c.faults);
  desk.WriteExport(c.exportBytes());
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  desk.Type(desk.ExportPath());
  PostAltKey(desk.box(), 'c');
  if (!c.message.empty()) {
    ASSERT_TRUE(desk.watcher().WaitForBoxes(1));
  }
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  Sleep(300);
  std::vector<SeenBox> boxes = desk.watcher().Boxes();
  if (c.message.empty()) {
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, usertext::kWarning);
    EXPECT_EQ(boxes[0].text, c.message);
  }
  EXPECT_EQ(desk.Entries().size(), c.entries);
  desk.Close();
}

std::string TwelveContacts(int unmatchedOnLine) {
  const char* names[] = {"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ida", "Jo", "Kim", "Lu"};
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) {
    lines.push_back(Contact(names[i], "Lee"));
    if (i + 2 == unmatchedOnLine) lines.back() += "\"";
  }
  return ExportOf(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ALossyRun,
    ::testing::Values(
        Loss{"RefusedField", "fields.add#40=error",
             [] { return ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee"), Contact("Cy", "Lee")}); },
             3, usertext::Incomplete(1)},
        Loss{"RefusedFields", "fields.add:Department=error",
             [] { return ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee"), Contact("Cy", "Lee")}); },
             3, usertext::Incomplete(3)},
        // The stray quote leaves the first contact's last value open, and
        // the next line's first quote would close it right after a
        // separator, as no value that truly spans lines closes: the quote is
        // read as an ordinary character, and every contact arrives.
        Loss{"UnmatchedQuote", "", [] { return TwelveContacts(2); }, 12,
             usertext::StrayQuote(2)},
        // Nothing follows the stray quote's value but the export's last line end.
        Loss{"UnmatchedQuoteInTheLastLine", "", [] { return TwelveContacts(13); }, 12,
             usertext::OutOfPlace(13)},
        // Exchange contacts: one shows its Internet address in its display
        // name, one has a second address, the one on line 4 has neither.
        Loss{"ExchangeAddressOnly", "",
             [] {
               const std::string x500 = "/o=ExchangeLabs/ou=Exchange Administrative Group "
                                        "(FYDIBOHF23SPDLT)/cn=Recipients/cn=";
               return ExportOf(
                   {OutlookLine({{kFirst, "Ann"}, {kEmail, x500 + "ann"}, {kEmailType, "EX"},
                                 {kEmailDisplayName, "Ann Lee (ann.lee@example.com)"}}),
                    OutlookLine({{kFirst, "Bob"}, {kEmail, x500 + "bob"}, {kEmailType, "EX"},
                                 {kEmail2, "bob@example.org"}, {kEmail2Type, "SMTP"}}),
                    OutlookLine({{kFirst, "Cy"}, {kEmail, x500 + "cy"}, {kEmailType, "EX"},
                                 {kEmailDisplayName, "Cy Lee"}}),
                    Contact("Di", "Lee")});
             },
             4, usertext::ExchangeOnly(4)},
        // A street of 1.5 MB, past what the copy pass holds back to read
        // again, with a contact line inside it: the street closes cleanly,
        // so the file may mean it, and the box says what it may have cost.
        Loss{"AContactLineInsideAValueTooLongToReadAgain", "",
             [] {
               std::string street = "1 Main";
               for (int i = 0; i < 110000; ++i) street += "\r\nline of text";
               street += "\r\nCy,Lee" + std::string(74, ',') + "\r\nend";
               return ExportOf({Contact("Ann", "Lee"),
                                OutlookLine({{kFirst, "Bob"}, {kLast, "Lee"},
                                             {kEmail, "Bob@example.com"}, {kStreet, street}}),
                                Contact("Di", "Lee")});
             },
             3, usertext::MayBeOne(3, 110005)},
        // The import loop stops at a Ctrl-Z: what comes after it is never read.
        Loss{"UnmatchedQuoteAfterACtrlZ", "",
             [] {
               return ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")}) + "\x1A\"\r\n" +
                      Contact("Cy", "Lee") + "\r\n";
             },
             2, ""}),
    [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

// An export with no damage, whatever its values hold and however few its
// columns, arrives exactly as written, and the run ends without a box:
// notes whose lines end in a comma or read like contact lines, a street of
// two lines after a value that ends in a comma, an empty value at a line's
// end before a note that begins with a line break.
struct Sound {
  const char* name;
  std::string exportBytes;
  // Each entry's display name, e-mail address and first named field set.
  std::vector<std::vector<std::string>> entries;
};

void PrintTo(const Sound& c, std::ostream* os) { *os << c.name; }

class ASoundExport : public ::testing::TestWithParam<Sound> {};

TEST_P(ASoundExport, ArrivesAsWrittenWithoutABox) {
  const Sound& c = GetParam();
  Desk desk("");
  desk.WriteExport(c.exportBytes);
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  desk.Type(desk.ExportPath());
  PostAltKey(desk.box(), 'c');
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  Sleep(300);
  const std::vector<SeenBox> boxes = desk.watcher().Boxes();
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  std::vector<std::vector<std::string>> got;
  for (const StoredEntry& e : desk.Entries()) {
    std::vector<std::string> entry = {e.display, e.email};
    for (const auto& field : e.fields)
      if (!field.second.empty()) entry.push_back(field.first + "=" + field.second);
    got.push_back(entry);
  }
  EXPECT_EQ(got, c.entries);
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ASoundExport,
    ::testing::Values(
        Sound{"ANoteWhoseSecondLineEndsInAComma",
              "First Name,Notes,E-mail Address\r\nAnn,\"Line one\r\nsecond,\",ann@x.org\r\n"
              "Bob,Co,bob@x.org\r\n",
              {{" Ann ", "ann@x.org", "First Name=Ann"},
               {" Bob ", "bob@x.org", "First Name=Bob"}}},
        Sound{"AStreetOfTwoLinesAfterACompanyEndingInAComma",
              "First Name,Business Street,E-mail Address,Company\r\n"
              "Ann,1 Main,ann@x.org,\"Acme,\"\r\nBob,\"12 Pipes\r\nSuite 4\",bob@x.org,Co\r\n",
              {{" Ann ", "ann@x.org", "First Name=Ann", "Organization=Acme,", "Address=1 Main"},
               {" Bob ", "bob@x.org", "First Name=Bob", "Organization=Co",
                "Address=12 PipesSuite 4"}}},
        Sound{"TheWizardsColumnsANoteOfLinesLikeContacts",
              "First Name,Last Name,Notes\r\nAnn,Lee,\"Met in Rome\r\n"
              "Likes: tea, coffee, cake\r\nCall back\"\r\nBob,Ray,\r\n",
              {{" Ann Lee", "", "First Name=Ann", "Last Name=Lee"},
               {" Bob Ray", "", "First Name=Bob", "Last Name=Ray"}}},
        Sound{"AnEmptyValueBeforeANoteThatBeginsWithALineBreak",
              "Notes,First Name,E-mail Address\r\nx,Ann,\"\"\r\n\"\r\nmet in Rome\",Bob,bob@x.org\r\n"
              "z,Cy,cy@x.org\r\n",
              {{" Ann ", "", "First Name=Ann"},
               {" Bob ", "bob@x.org", "First Name=Bob"},
               {" Cy ", "cy@x.org", "First Name=Cy"}}},
        Sound{"AnEmptyValueBeforeAShortLine",
              "First Name,Company,E-mail Address\r\nAnn,Acme,\"\"\r\nBob,Co\r\n"
              "\"Cy\",Ray,cy@x.org\r\nDi,Co,di@x.org\r\n",
              {{" Ann ", "", "First Name=Ann", "Organization=Acme"},
               {" Bob ", "", "First Name=Bob", "Organization=Co"},
               {" Cy ", "cy@x.org", "First Name=Cy", "Organization=Ray"},
               {" Di ", "di@x.org", "First Name=Di", "Organization=Co"}}}),
    [](const ::testing::TestParamInfo<Sound>& info) { return std::string(info.param.name); });

// Keys pressed while a run works belong to the window, never to a box of
// the run: the box stays until it is answered itself, and what was typed,
// or a close, reaches the window after it.
struct KeysBeforeABox {
  const char* name;
  const char* faults;  // beside the slow login
  const char* caption;
  std::string text;
  bool altF4;        // Alt+F4; else typing, Esc in the box, Enter and Space on Convert
  bool programEnds;  // once the box is answered
};

void PrintTo(const KeysBeforeABox& c, std::ostream* os) { *os << c.name; }

class KeysQueuedDuringARun : public ::testing::TestWithParam<KeysBeforeABox> {};

TEST_P(KeysQueuedDuringARun, NeverAnswerItsBox) {
  const KeysBeforeABox& c = GetParam();
  Desk desk(std::string(kSlowLogin) + "," + c.faults);
  ASSERT_NO_FATAL_FAILURE(StartASlowRun(desk));
  desk.watcher().SetAnswer(Answer::None);
  Sleep(150);
  if (c.altF4) {
    PressAltKey(VK_F4);
  } else {
    TypeIntoTheBox(desk, "x1");
    PressKey(VK_ESCAPE);
    ClickOn(desk.convert());
    PressKey(VK_RETURN);
    PressKey(VK_SPACE);
  }

  ASSERT_TRUE(desk.watcher().WaitForBoxes(1));
  Sleep(1000);
  std::vector<HWND> open = ProcessDialogs(desk.Id());
  ASSERT_EQ(open.size(), 1u) << "the box was closed by keys pressed before it";
  const SeenBox seen = desk.watcher().Boxes()[0];
  EXPECT_EQ(seen.caption, c.caption);
  EXPECT_EQ(seen.text, c.text);
  AnswerBox(open[0], Answer::OkButton);

  if (c.programEnds) {
    DWORD code = 1234;
    ASSERT_TRUE(desk.WaitForExit(&code)) << "the program stayed";
    EXPECT_EQ(code, 0u);
  } else {
    ASSERT_TRUE(WaitFor([&] { return ProcessDialogs(desk.Id()).empty(); }));
    ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
    Sleep(500);
    EXPECT_EQ(BoxText(desk.box()), desk.ExportPath() + L"x1") << "typing lost";
    EXPECT_EQ(desk.Logins(), 1);
    desk.Close();
  }
  EXPECT_EQ(desk.watcher().Boxes().size(), 1u);
}

const std::string kTwoIncomplete = usertext::Incomplete(2);

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeysQueuedDuringARun,
    ::testing::Values(
        KeysBeforeABox{"TypingBeforeTheLossBox", "fields.add:Department=error", usertext::kWarning,
                       kTwoIncomplete, false, false},
        // The close was meant for the window: it closes it after the box.
        KeysBeforeABox{"AltF4BeforeTheLossBox", "fields.add:Department=error", usertext::kWarning,
                       kTwoIncomplete, true, true},
        // A box that ends the program is read all the same.
        KeysBeforeABox{"TypingBeforeTheNoBookBox", "account.AddressBooks#1=error", usertext::kError,
                       usertext::kNoBook, false, true}),
    [](const ::testing::TestParamInfo<KeysBeforeABox>& info) { return std::string(info.param.name); });

// -- The export's path, however it was typed ---------------------------------

// The scratch file beside the export, however its path was typed: with
// forward slashes, as a bare name or drive-relative against the current
// folder, in the quotes of Explorer's "Copy as path", or in the long-path
// form ("\\?\C:\...") or the system's own ("\??\C:\...").
class TypedAs : public ::testing::TestWithParam<const char*> {};

TEST_P(TypedAs, PutsTheScratchFileBesideTheExport) {
  Desk desk;
  const std::string bytes = ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")});
  desk.WriteExport(bytes);
  const std::wstring full = desk.ExportPath();
  const std::wstring drive = full.substr(0, 2);
  const std::wstring root = drive + L"\\pvcnvt.cvt";
  DeleteFileW(root.c_str());
  std::wstring typed;
  const std::string how = GetParam();
  if (how == "ForwardSlashes") {
    typed = full;
    for (wchar_t& c : typed)
      if (c == L'\\') c = L'/';
  } else if (how == "BareName") {
    typed = L"contacts.csv";
  } else if (how == "DriveRelative") {
    typed = drive + L"contacts.csv";
  } else if (how == "Quoted") {
    typed = L"\"" + full + L"\"";
  } else if (how == "LongPathForm") {
    typed = L"\\\\?\\" + full;
  } else if (how == "SystemForm") {
    typed = L"\\??\\" + full;
  }
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  desk.Type(typed);
  PostAltKey(desk.box(), 'c');
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  EXPECT_TRUE(desk.watcher().Boxes().empty());
  EXPECT_EQ(desk.Entries().size(), 2u);
  EXPECT_EQ(desk.Scratch(), bytes);
  EXPECT_EQ(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES) << "written at the drive's root";
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(Paths, TypedAs,
                         ::testing::Values("ForwardSlashes", "BareName", "DriveRelative", "Quoted",
                                           "LongPathForm", "SystemForm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// An export in a folder 300 characters deep converts, with its scratch file
// beside it, neither cut short nor refused.
TEST(DeepFolder, ConvertsWithTheScratchFileBesideTheExport) {
  const std::wstring level(99, L'd');
  Desk desk("", level + L"\\" + level + L"\\" + level);
  ASSERT_GT(desk.Folder().size(), 300u);
  const std::string bytes = ExportOf({Contact("Ann", "Lee"), Contact("Bob", "Lee")});
  desk.WriteExport(bytes);
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  desk.Type(desk.ExportPath());
  PostAltKey(desk.box(), 'c');
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  EXPECT_TRUE(desk.watcher().Boxes().empty());
  EXPECT_EQ(desk.Entries().size(), 2u);
  EXPECT_EQ(desk.Scratch(), bytes);
  desk.Close();
}

// -- Unicode folders and exports --------------------------------------------

// A folder outside the ANSI code page, and exports saved as UTF-8
// or UTF-16. The names reach the book intact; the mark is never part of the
// header (the e-mail address comes from the column after "Directory
// Server", found only when the header is read right) nor of a value.
struct Saved {
  const char* name;
  const wchar_t* folder;
  std::function<std::string(const std::string& ansi, const std::string& utf8)> encode;
  const char* surname;  // UTF-8, as the book must show it
};

std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::wstring wide = Wide(utf8);
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (wchar_t c : wide) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

void PrintTo(const Saved& c, std::ostream* os) { *os << c.name; }

class SavedAs : public ::testing::TestWithParam<Saved> {};

TEST_P(SavedAs, ReachesTheBookIntact) {
  const Saved& c = GetParam();
  Desk desk("", c.folder);
  // The same export in the ANSI code page and in UTF-8: "Müller" is in both.
  const std::string ansi = ExportOf({OutlookLine({{kFirst, "J\xFCrgen"}, {kLast, "M\xFCller"},
                                                  {kEmail, "jm@example.com"}, {kCity, "K\xF6ln"}})});
  std::string utf8 = ExportOf({OutlookLine({{kFirst, "J\xC3\xBCrgen"}, {kLast, c.surname},
                                            {kEmail, "jm@example.com"}, {kCity, "K\xC3\xB6ln"}})});
  desk.WriteExport(c.encode(ansi, utf8));
  ASSERT_NO_FATAL_FAILURE(desk.Start());
  desk.Type(desk.ExportPath());
  PostAltKey(desk.box(), 'c');
  ASSERT_TRUE(desk.WaitForCaption(usertext::kDone));
  EXPECT_TRUE(desk.watcher().Boxes().empty());
  std::vector<StoredEntry> entries = desk.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].display, std::string(" J\xC3\xBCrgen ") + c.surname);
  EXPECT_EQ(entries[0].email, "jm@example.com");
  EXPECT_EQ(entries[0].Field("City"), "K\xC3\xB6ln");
  desk.Close();
}

INSTANTIATE_TEST_SUITE_P(
    Unicode, SavedAs,
    ::testing::Values(
        Saved{"AnsiInAFolderOutsideTheCodePage", L"\x041A\x043E\x043D\x0442\x0430\x043A\x0442\x044B\\\x65E5\x672C",
              [](const std::string& ansi, const std::string&) { return ansi; }, "M\xC3\xBCller"},
        Saved{"Utf8WithMark", L"",
              [](const std::string&, const std::string& utf8) { return "\xEF\xBB\xBF" + utf8; },
              "M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC"},
        Saved{"Utf16LittleEndian", L"",
              [](const std::string&, const std::string& utf8) { return Utf16(utf8, false); },
              "M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x87"},
        Saved{"Utf16BigEndian", L"",
              [](const std::string&, const std::string& utf8) { return Utf16(utf8, true); },
              "M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC"}),
    [](const ::testing::TestParamInfo<Saved>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowtest
