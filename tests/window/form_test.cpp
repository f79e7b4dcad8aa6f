// The main window in this process: layout and texts read back from the live
// windows, keys, focus, cursors, the status line and the close request.
#include <gtest/gtest.h>

#include <vector>

#include "platform/forms.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/formfixture.h"
#include "tests/support/usertexts.h"

namespace windowtest {
namespace {

// Scales a length laid out at 96 DPI to the screen's; at 144 DPI, At(482) = MulDiv(482, 144, 96) =
// 723.
int At(int pixelsAt96) { return MulDiv(pixelsAt96, forms::ScreenDpi(), 96); }

std::string ClassName(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// The children in the order they were created, which is the Tab key's round.
std::vector<HWND> ChildrenInOrder(HWND form) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

TEST(MainWindow, WindowAsLaidOut) {
  MainWindow window;
  HWND form = window.hwnd();
  EXPECT_EQ(WindowText(form), "Cardferry v1.01");
  EXPECT_EQ(WindowText(GetWindow(form, GW_OWNER)), kTitle) << "the task-bar text";

  RECT r;
  GetWindowRect(form, &r);
  // The position is compared unscaled; only the size follows the screen's DPI.
  EXPECT_EQ(r.left, 241);
  EXPECT_EQ(r.top, 108);
  EXPECT_EQ(r.right - r.left, At(482));
  EXPECT_EQ(r.bottom - r.top, At(321));

  LONG style = GetWindowLongA(form, GWL_STYLE);
  for (LONG bit : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  // A class brush given as a system colour is stored as the colour index plus one.
  EXPECT_EQ(GetClassLongPtrA(form, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_EQ(GetMenu(form), nullptr);
  EXPECT_NE(SendMessageA(form, WM_GETICON, ICON_BIG, 0), 0) << "the program's icon";

  LOGFONTA font;
  HFONT shown = reinterpret_cast<HFONT>(SendMessageA(form, WM_GETFONT, 0, 0));
  ASSERT_TRUE(GetObjectA(shown, sizeof font, &font));
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(font.lfHeight, -MulDiv(8, forms::ScreenDpi(), 72)) << "8 points: 11 pixels at 96 DPI";
}

TEST(MainWindow, ComponentsAsLaidOutInTabOrder) {
  struct Expected {
    const char* cls;
    RECT bounds;  // left, top, width, height at 96 DPI
    const char* text;
    bool tabStop;
  };
  // A null text skips the text check; the memo's text is checked line by line in
  // InstructionsLineByLine.
  const Expected expected[] = {
      {"Edit", {40, 32, 345, 21}, "", true},
      {"Button", {56, 248, 345, 25}, usertext::kConvertFile, true},
      {"Button", {392, 32, 65, 25}, "&Open", true},
      {"Edit", {40, 64, 417, 169}, nullptr, true},
      {"Static", {16, 32, 19, 13}, "File:", false},
  };
  MainWindow window;
  std::vector<HWND> children = ChildrenInOrder(window.hwnd());
  ASSERT_EQ(children.size(), std::size(expected));
  HFONT formFont = reinterpret_cast<HFONT>(SendMessageA(window.hwnd(), WM_GETFONT, 0, 0));
  for (std::size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i];
    HWND child = children[i];
    EXPECT_EQ(ClassName(child), e.cls);
    // ClientRectOf maps the screen rectangle into the form's client coordinates, the frame the
    // expected bounds are written in.
    RECT r = ClientRectOf(window.hwnd(), child);
    EXPECT_EQ(r.left, At(e.bounds.left));
    EXPECT_EQ(r.top, At(e.bounds.top));
    EXPECT_EQ(r.right - r.left, At(e.bounds.right));
    EXPECT_EQ(r.bottom - r.top, At(e.bounds.bottom));
    if (e.text) {
      EXPECT_EQ(WindowText(child), e.text);
    }
    EXPECT_EQ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0, e.tabStop);
    // Every child must use the form's own font handle, not merely an equal font.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)), formFont);
    EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  }

  // Neither button is the default button.
  for (HWND button : {children[1], children[2]}) {
    // BS_TYPEMASK isolates the button type, since BS_DEFPUSHBUTTON is a value of those bits, not a
    // single flag.
    EXPECT_NE(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  }
  LONG memo = GetWindowLongA(children[3], GWL_STYLE);
  EXPECT_TRUE(memo & ES_READONLY);
  EXPECT_TRUE(memo & ES_MULTILINE);
  // Without ES_AUTOHSCROLL a multiline edit wraps its lines at the right edge.
  EXPECT_FALSE(memo & ES_AUTOHSCROLL) << "word wrap";
  EXPECT_FALSE(GetWindowLongA(children[0], GWL_STYLE) & ES_READONLY);
}

TEST(MainWindow, InstructionsLineByLine) {
  const char* const lines[] = {
      "1) Export contacts from Outlook 98 to a Windows CSV formatted file.",
      "2) Run Postvane as target user.",
      "3) Select Outlook export file.",
      "4) Click Convert.",
      "5) In Postvane Address Book, click \"File\" \"Open Book\" and ",
      "    choose the \"from Outlook\" book. Drag and drop to other books ",
      "    as desired.",
      "",
      "For questions or suggestions email support@cardferry.example",
      "This program is supported on an as available basis and is",
      "offered free of charge to users migrating to Postvane.",
  };
  MainWindow window;
  HWND memo = window.form().Memo1.Handle();
  std::string text = WindowText(memo);
  std::vector<std::string> shown;
  std::size_t start = 0;
  // Splits at each CRLF; the text after the last one is pushed as the final line, so a trailing
  // CRLF would add an empty twelfth line and fail the count.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    shown.push_back(text.substr(start, end - start));
  }
  shown.push_back(text.substr(start));
  ASSERT_EQ(shown.size(), std::size(lines));
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], lines[i]) << "line " << i + 1;
  // Every line fits: the memo shows eleven lines, none wrapped.
  EXPECT_EQ(SendMessageA(memo, EM_GETLINECOUNT, 0, 0), 11);
}

TEST(MainWindow, FocusStartsInTheFileNameBoxAndTabGoesRound) {
  MainWindow window;
  TForm1& f = window.form();
  EXPECT_EQ(GetFocus(), f.Edit1.Handle());
  const HWND round[] = {f.Button1.Handle(), f.BitBtn1.Handle(), f.Memo1.Handle(), f.Edit1.Handle()};
  for (HWND next : round) {
    // Posted to whichever control has the focus, then pumped through the application's dispatch,
    // where Tab moves the focus.
    PostKey(GetFocus(), VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), next) << WindowText(next);
  }

  // Shift+Tab goes the other way round.
  BYTE keys[256];
  GetKeyboardState(keys);
  // SetKeyboardState changes only this thread's key state, which GetKeyState reports while the
  // posted Tab is handled; no real Shift key goes down.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  const HWND back[] = {f.Memo1.Handle(), f.BitBtn1.Handle(), f.Button1.Handle(), f.Edit1.Handle()};
  for (HWND next : back) {
    PostKey(GetFocus(), VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), next) << "Shift+Tab to " << WindowText(next);
  }
  // Only EXPECT checks come before this, so Shift is always released here and later tests never
  // see it held.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

TEST(MainWindow, FocusComesBackToTheFileNameBoxAfterABox) {
  MainWindow window;
  BoxWatcher watcher;
  // Pumping after the box returns lets queued activation messages be handled before the active
  // window and focus are read.
  forms::ShowErrorBox(usertext::kCannotOpenExport);
  Pump();
  EXPECT_EQ(GetActiveWindow(), window.hwnd());
  EXPECT_EQ(GetFocus(), window.form().Edit1.Handle());
}

// Alt+C presses Convert, which with an empty file name box reports that the
// export cannot be opened; Alt+O opens the Open dialog.
TEST(MainWindow, AccessKeysPressTheButtons) {
  MainWindow window;
  {
    BoxWatcher watcher;
    // A lower-case 'c' works: PostAltKey turns it into the virtual key 'C'.
    PostAltKey(window.form().Edit1.Handle(), 'c');
    Pump();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, usertext::kCannotOpenExport);
  }

  HWND seen = nullptr;
  // The Open dialog's modal loop keeps this thread inside Pump, so the cancel has to come from
  // another thread; message boxes are skipped, as they are not the Open dialog.
  std::thread cancel([&] {
    WaitFor([&] {
      for (HWND d : ProcessDialogs()) {
        if (!IsMessageBox(d)) seen = d;
      }
      return seen != nullptr;
    });
    // If no dialog shows within the wait, nothing is posted and the check below fails.
    if (seen) PostMessageA(seen, WM_COMMAND, IDCANCEL, 0);
  });
  // Posted to the memo, not to a button, so the access key is shown to work from another control.
  PostAltKey(window.form().Memo1.Handle(), 'O');
  Pump();
  cancel.join();
  EXPECT_NE(seen, nullptr) << "no Open dialog";
}

// Neither button is default or cancel: Enter starts nothing, Esc closes nothing.
TEST(MainWindow, EnterAndEscDoNothingInTheBoxes) {
  MainWindow window;
  BoxWatcher watcher;
  TForm1& f = window.form();
  // A path that cannot be opened: if Enter did start Convert, a box would come and the watcher
  // would hold it.
  SetWindowTextA(f.Edit1.Handle(), "C:\\no such folder\\contacts.csv");
  for (HWND focus : {f.Edit1.Handle(), f.Memo1.Handle()}) {
    SetFocus(focus);
    PostKey(focus, VK_RETURN);
    PostKey(focus, VK_ESCAPE);
    Pump();
    EXPECT_TRUE(IsWindowVisible(window.hwnd()));
    EXPECT_FALSE(forms::Application->Terminated());
  }
  EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Boxes()[0].text;
  EXPECT_EQ(f.Edit1.Text(), "C:\\no such folder\\contacts.csv");
}

TEST(MainWindow, CaptionShowsAtOnceWhileTheHandlerHoldsTheThread) {
  MainWindow window;
  TForm1& f = window.form();
  std::vector<std::string> seen;
  // Replaces the Convert handler, so no real run happens; the handler only sets captions as a run
  // would.
  f.Button1.OnClick = [&](forms::TControl*) {
    for (const char* caption : {usertext::kRemoving, usertext::kClosingTemp}) {
      f.Button1.SetText(caption);
      RECT dirty;
      // GetUpdateRect returning FALSE means nothing is left to paint: SetText painted the button
      // before returning, without any message being handled.
      EXPECT_FALSE(GetUpdateRect(f.Button1.Handle(), &dirty, FALSE)) << "not yet painted";
      seen.push_back(WindowText(f.Button1.Handle()));
    }
  };
  // Sent, so the handler has finished and seen is filled when SendMessageA returns.
  SendMessageA(f.Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{usertext::kRemoving, usertext::kClosingTemp}));
  EXPECT_EQ(f.Button1.Text(), usertext::kClosingTemp);
}

// Where the pointer rests, and the cursor it shows there with the busy
// cursor set on the form, Button1 and Memo1, and with the default cursors.
struct PointerSpot {
  const char* name;
  HWND (*window)(TForm1&);  // null: the form's client area
  POINT at96;               // in the form's client area, when window is null
  LPCSTR busy;
  LPCSTR idle;
};

// Tests below index this table: 1 is the label, 3 the memo, 4 the file name box. SetBusy does not
// touch the label, yet it is expected to show the busy cursor as the client area does; the file
// name box and the Open button keep their own.
const PointerSpot kSpots[] = {
    {"client area", nullptr, {200, 12}, IDC_WAIT, IDC_ARROW},
    {"label", [](TForm1& f) { return f.Label1.Handle(); }, {}, IDC_WAIT, IDC_ARROW},
    {"Convert button", [](TForm1& f) { return f.Button1.Handle(); }, {}, IDC_WAIT, IDC_ARROW},
    {"memo", [](TForm1& f) { return f.Memo1.Handle(); }, {}, IDC_WAIT, IDC_IBEAM},
    {"file name box", [](TForm1& f) { return f.Edit1.Handle(); }, {}, IDC_IBEAM, IDC_IBEAM},
    {"Open button", [](TForm1& f) { return f.BitBtn1.Handle(); }, {}, IDC_ARROW, IDC_ARROW},
};

POINT ScreenPoint(MainWindow& window, const PointerSpot& spot) {
  POINT p;
  if (spot.window) {
    RECT r;
    GetWindowRect(spot.window(window.form()), &r);
    // The centre of the control's window rectangle, already in screen coordinates.
    p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  } else {
    // A client point scaled like every other 96-DPI value, then mapped to the screen.
    p = {At(spot.at96.x), At(spot.at96.y)};
    ClientToScreen(window.hwnd(), &p);
  }
  return p;
}

// Moves the pointer there and lets the windows answer, until the cursor is
// the one expected or a generous wait has passed.
HCURSOR PointAt(POINT p, LPCSTR expected) {
  SetCursorPos(p.x, p.y);
  HCURSOR want = LoadCursor(nullptr, expected);
  WaitFor([&] {
    // Pumping lets the window under the pointer answer WM_SETCURSOR; without it the cursor would
    // not change.
    Pump();
    return GetCursor() == want;
  }, 5000);
  // Returns whatever cursor shows after the wait, so a mismatch appears in the caller's failure
  // message rather than as a timeout.
  return GetCursor();
}

void SetBusy(TForm1& f, forms::TCursor cursor) {
  f.SetCursor(cursor);
  f.Button1.SetCursor(cursor);
  f.Memo1.SetCursor(cursor);
}

TEST(MainWindow, BusyCursorShowsOverTheFormButtonAndMemoOnly) {
  MainWindow window;
  // Busy first, then default, on the same window, so the idle pass also checks that crDefault
  // restores each cursor.
  for (forms::TCursor state : {forms::crHourGlass, forms::crDefault}) {
    SetBusy(window.form(), state);
    for (const PointerSpot& spot : kSpots) {
      LPCSTR expected = state == forms::crHourGlass ? spot.busy : spot.idle;
      EXPECT_EQ(PointAt(ScreenPoint(window, spot), expected), LoadCursor(nullptr, expected))
          << spot.name << (state == forms::crHourGlass ? ", busy" : ", idle");
    }
  }
}

// No mouse message comes while a run holds the thread: the cursor under the
// pointer changes when the control's cursor is set.
TEST(MainWindow, CursorChangeShowsAtOnceUnderThePointer) {
  MainWindow window;
  TForm1& f = window.form();
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  const PointerSpot& memo = kSpots[3];
  const PointerSpot& label = kSpots[1];
  const PointerSpot& edit = kSpots[4];

  // ASSERT: the later checks mean nothing unless the pointer already rests on the memo.
  ASSERT_EQ(PointAt(ScreenPoint(window, memo), IDC_IBEAM), LoadCursor(nullptr, IDC_IBEAM));
  f.Memo1.SetCursor(forms::crHourGlass);
  // Read straight after SetCursor, with no pump between, so the change must happen inside
  // SetCursor.
  EXPECT_EQ(GetCursor(), wait);
  f.Memo1.SetCursor(forms::crDefault);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));

  ASSERT_EQ(PointAt(ScreenPoint(window, label), IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
  f.SetCursor(forms::crHourGlass);
  EXPECT_EQ(GetCursor(), wait);
  f.SetCursor(forms::crDefault);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));

  ASSERT_EQ(PointAt(ScreenPoint(window, edit), IDC_IBEAM), LoadCursor(nullptr, IDC_IBEAM));
  SetBusy(f, forms::crHourGlass);
  // SetBusy leaves the file name box alone, so the cursor over it stays the I-beam.
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
}

// The close request made inside a click handler: the window stays until the
// handler returns, then goes, and the application ends.
TEST(MainWindow, CloseRequestTakesEffectAfterTheHandler) {
  MainWindow window;
  bool visibleAfterRequest = false;
  window.form().Button1.OnClick = [&](forms::TControl*) {
    window.form().Close();
    // The sleep leaves time for any close that does not wait for this handler; the window must
    // still be shown after it.
    Sleep(50);
    visibleAfterRequest = IsWindowVisible(window.hwnd()) != FALSE;
  };
  SendMessageA(window.form().Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(visibleAfterRequest);
  // Still a window after the click returns: the close has not been carried out yet.
  EXPECT_TRUE(IsWindow(window.hwnd()));
  Pump();
  EXPECT_FALSE(IsWindow(window.hwnd()));
  // The form's handle is null once its window is gone, and the application is marked terminated.
  EXPECT_EQ(window.form().Handle(), nullptr);
  EXPECT_TRUE(forms::Application->Terminated());
}

}  // namespace
}  // namespace windowtest
