// Cardferry.exe as the user starts it: started as a process of its own and
// driven from here with window messages.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "tests/window/boxwatcher.h"
#include "tests/window/program.h"
#include "tests/support/usertexts.h"

namespace windowtest {
namespace {

// The executable's path comes from the build's CARDFERRY_EXE definition; Program and WindowsPath
// turn it into a Windows path.
const std::string kExe = CARDFERRY_EXE;

// At most 511 characters are read, so a longer title is cut short and fails the comparison.
std::string Text(HWND hwnd) {
  char text[512] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

TEST(Program, StartsWithTheMainWindowInPlaceAndTheFocusInTheFileNameBox) {
  Program program(kExe);
  ASSERT_TRUE(program.Started());
  HWND form = program.MainWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Text(form), "Cardferry v1.01");
  // The form's owner is the separate application window, and its text is what the task bar shows.
  HWND app = GetWindow(form, GW_OWNER);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(Text(app), usertext::kTitle) << "the task-bar text";
  EXPECT_TRUE(IsWindowVisible(app));

  RECT r;
  GetWindowRect(form, &r);
  // The expected size follows the screen's vertical pixels per inch (96 when no screen DC is
  // available), while the expected position stays unscaled.
  int dpi = 96;
  if (HDC dc = GetDC(nullptr)) {
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  EXPECT_EQ(r.left, 241);
  EXPECT_EQ(r.top, 108);
  EXPECT_EQ(r.right - r.left, MulDiv(482, dpi, 96));
  EXPECT_EQ(r.bottom - r.top, MulDiv(321, dpi, 96));
  EXPECT_FALSE(IsZoomed(form));

  std::vector<HWND> parts = program.Components();
  ASSERT_EQ(parts.size(), 5u);
  GUITHREADINFO gui = GUITHREADINFO();
  gui.cbSize = sizeof gui;
  // Focus is reported for each GUI thread, so the form's thread is queried, and the check is
  // repeated until the program has set the focus.
  ASSERT_TRUE(WaitFor([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &gui) &&
           gui.hwndFocus == parts[0];
  }));
  EXPECT_EQ(gui.hwndActive, form);
}

// Sets the screen's pixels per inch for programs started from now on, and
// puts the setting back as it was.
class ScreenDpiSetting {
 public:
  // Creates or opens the current user's desktop settings key and records whether LogPixels already
  // existed, so the destructor can either restore the old value or delete the one written here.
  explicit ScreenDpiSetting(DWORD dpi) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                    nullptr);
    // The size is both an input and an output: the buffer size goes in and the number of bytes
    // read comes out.
    DWORD size = sizeof old_;
    had_ = RegQueryValueExA(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
           ERROR_SUCCESS;
    RegSetValueExA(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  }
  ~ScreenDpiSetting() {
    if (had_) {
      RegSetValueExA(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    } else {
      RegDeleteValueA(key_, kValue);
    }
    RegCloseKey(key_);
  }

 private:
  static constexpr const char* kKey = "Control Panel\\Desktop";
  static constexpr const char* kValue = "LogPixels";
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// The program started, and its window shown, while the screen is set to
// `dpi` pixels per inch.
std::unique_ptr<Program> StartAtDpi(int dpi) {
  // The setting only lasts while the program starts and its window appears; when this function
  // returns, the registry value is already put back.
  ScreenDpiSetting setting(dpi);
  auto program = std::make_unique<Program>(kExe);
  program->MainWindow();
  return program;
}

// At 144 pixels per inch the window and every component grow by half; the
// window keeps its place on the screen.
TEST(Program, ScalesWithTheScreensDpi) {
  const int dpi = 144;
  // For example, at(482) = MulDiv(482, 144, 96) = 723 pixels wide.
  auto at = [&](int pixelsAt96) { return MulDiv(pixelsAt96, dpi, 96); };
  std::unique_ptr<Program> program = StartAtDpi(dpi);
  HWND form = program->MainWindow();
  ASSERT_NE(form, nullptr);
  RECT r;
  GetWindowRect(form, &r);
  EXPECT_EQ(r.left, 241);
  EXPECT_EQ(r.top, 108);
  EXPECT_EQ(r.right - r.left, at(482));
  EXPECT_EQ(r.bottom - r.top, at(321));

  // The label is sized to its text, which does not grow by exactly half.
  const RECT laidOut[] = {{40, 32, 345, 21}, {56, 248, 345, 25}, {392, 32, 65, 25},
                          {40, 64, 417, 169}};
  // Each laidOut entry holds left, top, width and height at 96 dpi in the RECT's left, top, right
  // and bottom fields, in the same order as the first four components.
  std::vector<HWND> parts = program->Components();
  // The label is the fifth child, and only its position is checked, because its size follows its
  // text.
  ASSERT_EQ(parts.size(), std::size(laidOut) + 1);
  GetWindowRect(parts[4], &r);
  // Both corners of the screen rectangle are converted into the form's client coordinates, so the
  // positions don't depend on where the window is.
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, at(16));
  EXPECT_EQ(r.top, at(32));
  for (std::size_t i = 0; i < std::size(laidOut); ++i) {
    GetWindowRect(parts[i], &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, at(laidOut[i].left)) << i;
    EXPECT_EQ(r.top, at(laidOut[i].top)) << i;
    EXPECT_EQ(r.right - r.left, at(laidOut[i].right)) << i;
    EXPECT_EQ(r.bottom - r.top, at(laidOut[i].bottom)) << i;
  }
}

// Dark pixels of a picture of w by h pixels, as the text's ink on the
// button face.
int InkIn(HDC dc, int w, int h) {
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A pixel counts as ink when its three channels add up to less than 3 × 0x60 = 288.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x60) ++ink;
    }
  return ink;
}

// At 144 pixels per inch the label reads "File:" in full: a screenshot of it
// holds all the ink of the text drawn in the window's font, colon included.
TEST(Program, LabelShowsItsWholeTextAt144Dpi) {
  const int dpi = 144;
  std::unique_ptr<Program> program = StartAtDpi(dpi);
  HWND form = program->MainWindow();
  ASSERT_NE(form, nullptr);
  std::vector<HWND> parts = program->Components();
  ASSERT_EQ(parts.size(), 5u);
  HWND label = parts[4];
  ASSERT_EQ(Text(label), "File:");
  // The screenshot copies from the screen itself, so the form is brought to the front and
  // repainted, then given half a second before capture.
  SetForegroundWindow(form);
  RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(500);

  // The screenshot: the label with a margin of the form around it.
  const int margin = 8;
  RECT r;
  GetWindowRect(label, &r);
  // The capture is the label plus margin pixels on every side; a label 60 wide gives w = 76.
  const int w = r.right - r.left + 2 * margin, h = r.bottom - r.top + 2 * margin;
  HDC screen = GetDC(nullptr);
  HDC shot = CreateCompatibleDC(screen);
  HBITMAP shotBits = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldShot = SelectObject(shot, shotBits);
  BitBlt(shot, 0, 0, w, h, screen, r.left - margin, r.top - margin, SRCCOPY);
  ReleaseDC(nullptr, screen);
  // Beside the label the form is plain: all the label's ink is inside it.
  const int inLabel = [&] {
    HDC part = CreateCompatibleDC(shot);
    HBITMAP bits = CreateCompatibleBitmap(shot, w - 2 * margin, h - 2 * margin);
    HGDIOBJ old = SelectObject(part, bits);
    BitBlt(part, 0, 0, w - 2 * margin, h - 2 * margin, shot, margin, margin, SRCCOPY);
    int ink = InkIn(part, w - 2 * margin, h - 2 * margin);
    SelectObject(part, old);
    DeleteObject(bits);
    DeleteDC(part);
    return ink;
  }();
  EXPECT_EQ(InkIn(shot, w, h), inLabel) << "text drawn outside the label";
  SelectObject(shot, oldShot);
  DeleteObject(shotBits);
  DeleteDC(shot);

  // The text as the window's font draws it, whole.
  LOGFONTA lf = LOGFONTA();
  // A negative height asks for the character height: 8 points at 144 dpi is MulDiv(8, 144, 72) =
  // 16 pixels.
  lf.lfHeight = -MulDiv(8, dpi, 72);
  lstrcpyA(lf.lfFaceName, "MS Sans Serif");
  HFONT same = CreateFontIndirectA(&lf);
  HDC ref = CreateCompatibleDC(nullptr);
  // Black text on a white 200 by 60 bitmap in the same face and size gives the ink that the full
  // text needs.
  HBITMAP refBits = CreateBitmap(200, 60, 1, 32, nullptr);
  HGDIOBJ oldRef = SelectObject(ref, refBits);
  HGDIOBJ oldFont = SelectObject(ref, same);
  RECT all = {0, 0, 200, 60};
  FillRect(ref, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(ref, RGB(0, 0, 0));
  SetBkMode(ref, TRANSPARENT);
  DrawTextA(ref, "File:", -1, &all, DT_SINGLELINE | DT_NOPREFIX);
  SIZE extent = {};
  GetTextExtentPoint32A(ref, "File:", 5, &extent);
  const int whole = InkIn(ref, 200, 60);
  SelectObject(ref, oldFont);
  SelectObject(ref, oldRef);
  DeleteObject(refBits);
  DeleteDC(ref);
  DeleteObject(same);

  EXPECT_GT(whole, 0);
  // The label's ink must equal the reference ink and its width must reach the text extent, so that
  // no part of "File:" is cut off.
  EXPECT_EQ(inLabel, whole) << "the label cuts its text";
  EXPECT_GE(r.right - r.left, extent.cx);
}

struct Showing {
  const char* name;
  int command;
  bool maximized;
  bool minimized;
};

// PrintTo lets gtest show the parameter's name in failure messages.
void PrintTo(const Showing& how, std::ostream* os) { *os << how.name; }

class ProgramShown : public ::testing::TestWithParam<Showing> {};

TEST_P(ProgramShown, AsItWasStarted) {
  const Showing& how = GetParam();
  Program program(kExe, how.command);
  ASSERT_TRUE(program.Started());
  HWND form = nullptr;
  HWND app = nullptr;
  // A minimised start shows as an iconic application window with the form hidden; any other start
  // must make the form itself visible.
  ASSERT_TRUE(WaitFor([&] {
    form = FindProcessWindow(program.Id(), "TForm1");
    app = form ? GetWindow(form, GW_OWNER) : nullptr;
    return app && IsWindowVisible(app) &&
           (how.minimized ? IsIconic(app) && !IsWindowVisible(form) : IsWindowVisible(form));
  }));
  // IsZoomed and IsIconic return BOOL, and comparing with FALSE turns the result into a bool for
  // EXPECT_EQ.
  EXPECT_EQ(IsZoomed(form) != FALSE, how.maximized);
  EXPECT_EQ(IsIconic(app) != FALSE, how.minimized);
  EXPECT_EQ(IsWindowVisible(form) != FALSE, !how.minimized);

  if (how.minimized) {
    // Restored from its task-bar button, the window comes back as laid out.
    PostMessageA(app, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(form) != FALSE; }));
    RECT r;
    GetWindowRect(form, &r);
    // After a restore, the form must be back at the same unscaled position as after a normal
    // start.
    EXPECT_EQ(r.left, 241);
    EXPECT_EQ(r.top, 108);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramShown,
    ::testing::Values(Showing{"Normal", SW_SHOWNORMAL, false, false},
                      Showing{"Maximized", SW_SHOWMAXIMIZED, true, false},
                      Showing{"Minimized", SW_SHOWMINIMIZED, false, true},
                      Showing{"MinimizedInactive", SW_SHOWMINNOACTIVE, false, true}),
    [](const ::testing::TestParamInfo<Showing>& info) { return std::string(info.param.name); });

// Minimising the window takes it to the task bar with the application's
// button; restoring brings it back.
TEST(Program, MinimisesWithTheApplication) {
  Program program(kExe);
  HWND form = program.MainWindow();
  ASSERT_NE(form, nullptr);
  HWND app = GetWindow(form, GW_OWNER);
  // Posted commands return before the program handles them, so each state is polled with WaitFor.
  PostMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(app) && !IsWindowVisible(form); }));
  PostMessageA(app, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsIconic(app) && IsWindowVisible(form); }));
}

struct Closing {
  const char* name;
  void (*close)(HWND form);
};

void PrintTo(const Closing& how, std::ostream* os) { *os << how.name; }

class ProgramClosed : public ::testing::TestWithParam<Closing> {};

TEST_P(ProgramClosed, EndsWithExitCodeZero) {
  Program program(kExe);
  HWND form = program.MainWindow();
  ASSERT_NE(form, nullptr);
  GetParam().close(form);
  // The code starts at 1234 so that an exit code that is never written can't pass as zero.
  DWORD code = 1234;
  ASSERT_TRUE(program.WaitForExit(&code));
  EXPECT_EQ(code, 0u);
}

// Every way posts to the form except TaskBarButton, which sends WM_CLOSE to the application window
// that owns it.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProgramClosed,
    ::testing::Values(
        Closing{"CloseMessage", [](HWND form) { PostMessageA(form, WM_CLOSE, 0, 0); }},
        Closing{"SystemMenu", [](HWND form) { PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        Closing{"AltF4",
                [](HWND form) {
                  // The lParam holds repeat count 1, the scan code in bits 16 to 23 and bit 29 for
                  // ALT held; the key-up message adds the previous-state and transition bits.
                  LPARAM alt = 0x20000001 | (static_cast<LPARAM>(MapVirtualKeyA(VK_F4, 0)) << 16);
                  PostMessageA(form, WM_SYSKEYDOWN, VK_F4, alt);
                  PostMessageA(form, WM_SYSKEYUP, VK_F4, alt | 0xC0000000);
                }},
        Closing{"TaskBarButton",
                [](HWND form) { PostMessageA(GetWindow(form, GW_OWNER), WM_CLOSE, 0, 0); }}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// The run stops at the first step, before anything of the session, with the
// export missing: the error box, closed in each way a user can close it, and
// the program goes on.
class ProgramErrorBox : public ::testing::TestWithParam<Answer> {};

TEST_P(ProgramErrorBox, ReportsAMissingExportAndTheWindowStays) {
  Program program(kExe);
  HWND form = program.MainWindow();
  ASSERT_NE(form, nullptr);
  std::vector<HWND> parts = program.Components();
  ASSERT_EQ(parts.size(), 5u);
  // The watcher is set up with this run's answer before the click, so it is in place when the box
  // appears.
  BoxWatcher watcher(GetParam(), program.Id());
  // SendMessageA sets the text before it returns, so the click posted next already sees the
  // missing path.
  SendMessageA(parts[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\no such folder\\x.csv"));
  PostMessageA(parts[1], BM_CLICK, 0, 0);
  ASSERT_TRUE(watcher.WaitForBoxes(1));
  // The box must be gone before its recorded details and the form's state are checked.
  ASSERT_TRUE(WaitFor([&] { return ProcessDialogs(program.Id()).empty(); })) << "the box stayed open";
  std::vector<SeenBox> boxes = watcher.Boxes();
  EXPECT_EQ(boxes[0].caption, usertext::kError);
  EXPECT_EQ(boxes[0].text, usertext::kCannotOpenExport);
  EXPECT_TRUE(boxes[0].hasIcon);
  EXPECT_EQ(boxes[0].buttons, 1);
  EXPECT_TRUE(boxes[0].okIsDefault);
  EXPECT_TRUE(boxes[0].othersDisabled) << "the main window took input while the box was open";
  EXPECT_TRUE(IsWindowVisible(form));
  EXPECT_EQ(Text(parts[1]), usertext::kConvertFile);
  // The form may become enabled only after the box has closed, so it is polled.
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(form) != FALSE; })) << "left disabled";

  // Usable again: a second click shows the box again.
  PostMessageA(parts[1], BM_CLICK, 0, 0);
  EXPECT_TRUE(watcher.WaitForBoxes(2));
  ASSERT_TRUE(WaitFor([&] { return ProcessDialogs(program.Id()).empty(); }));
  // Even after two errors, closing must still end the program with exit code 0.
  PostMessageA(form, WM_CLOSE, 0, 0);
  DWORD code = 1234;
  ASSERT_TRUE(program.WaitForExit(&code));
  EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, ProgramErrorBox,
                         ::testing::Values(Answer::OkButton, Answer::Enter, Answer::Escape,
                                           Answer::CloseBox),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           return std::string(AnswerName(info.param));
                         });

// What the program file carries: its icon, the Open button's pictures, the
// manifest and the version record.
TEST(ProgramFile, Resources) {
  std::string path = WindowsPath(kExe);
  // Loading as a data file reads the resources without running any of the program's code.
  HMODULE file = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  // Returns null when the resource is missing and sets size otherwise; the pointer is only valid
  // until FreeLibrary.
  auto resource = [&](LPCSTR name, LPCSTR type, DWORD* size) -> const BYTE* {
    HRSRC found = FindResourceA(file, name, type);
    if (!found) return nullptr;
    *size = SizeofResource(file, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(file, found)));
  };
  DWORD size = 0;

#pragma pack(push, 2)
  // Matches the group icon directory header and its first entry, packed to 2 bytes so each field
  // lines up with the resource data.
  struct IconGroup {
    WORD reserved, type, count;
    BYTE width, height, colors, reserved2;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  const auto* icon = reinterpret_cast<const IconGroup*>(resource("MAINICON", RT_GROUP_ICON, &size));
  ASSERT_NE(icon, nullptr) << "no icon";
  EXPECT_EQ(icon->count, 1);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(icon->colors, 16);

  // A bitmap resource starts directly with its BITMAPINFOHEADER, without a file header.
  const auto* glyph = reinterpret_cast<const BITMAPINFOHEADER*>(
      resource(MAKEINTRESOURCEA(100), RT_BITMAP, &size));
  ASSERT_NE(glyph, nullptr) << "no picture for the Open button";
  EXPECT_EQ(glyph->biWidth, 32);
  EXPECT_EQ(glyph->biHeight, 16);
  EXPECT_EQ(glyph->biBitCount, 4);

  const BYTE* manifest = resource(MAKEINTRESOURCEA(1), RT_MANIFEST, &size);
  ASSERT_NE(manifest, nullptr) << "no manifest";
  // The manifest has no terminating null, so the string is built from the resource size.
  std::string text(reinterpret_cast<const char*>(manifest), size);
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
  EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
  // FreeLibrary comes after the last resource pointer has been read, because it makes them all
  // invalid.
  FreeLibrary(file);

  DWORD ignored = 0;
  DWORD length = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(length, 0u);
  std::vector<BYTE> version(length);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, length, version.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  // MAKELONG(0, 1) puts 1 in the high word, so both versions are expected to be 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  UINT translationSize = 0;
  ASSERT_TRUE(VerQueryValueA(version.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &translationSize));
  ASSERT_GE(translationSize, 4u);
  // The single translation is language 0x0409 with code page 1252.
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1252);
  for (const char* name : {"FileDescription", "ProductName", "InternalName", "OriginalFilename"}) {
    // The key is built from that translation in hex: 0409 for the language and 04E4 for 1252.
    std::string key = std::string("\\StringFileInfo\\040904E4\\") + name;
    char* value = nullptr;
    UINT valueSize = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(), key.c_str(), reinterpret_cast<void**>(&value), &valueSize))
        << name << " is missing";
    EXPECT_STREQ(value, "") << name;
  }
}

}  // namespace
}  // namespace windowtest
