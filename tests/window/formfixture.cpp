/*
 * Starts the application once per process and pumps this thread's messages through it. MainWindow
 * creates, shows and deletes a TForm1, and the other helpers read texts and rectangles from raw
 * handles and post synthetic keys.
 */
#include "tests/window/formfixture.h"

#include <cctype>

#include "platform/forms.h"

namespace windowtest {

void StartApplication() {
  static bool started = false;
  if (started) return;
  started = true;
  forms::Application->Initialize();
  forms::Application->Title = kTitle;
}

void Pump() { forms::Application->ProcessMessages(); }

MainWindow::MainWindow() {
  StartApplication();
  form_ = new TForm1;
  hwnd_ = form_->Handle();
  form_->Show();
  // Foreground, then a pump, so activation and focus are settled before a test reads them.
  SetForegroundWindow(hwnd_);
  Pump();
}

MainWindow::~MainWindow() {
  delete form_;
  // Cleared only when the global names this form, so it never keeps pointing at the deleted one.
  if (Form1 == form_) Form1 = nullptr;
  Pump();
}

HWND MainWindow::Child(const std::string& text) const {
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (WindowText(child) == text) return child;
  }
  return nullptr;
}

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  n = GetWindowTextA(hwnd, &text[0], n + 1);
  // The length asked for first can exceed what is copied, so the text is cut to the count
  // returned.
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

std::string SetTextOf(HWND hwnd, LPARAM lp) {
  if (!lp) return {};
  if (!IsWindowUnicode(hwnd)) return reinterpret_cast<const char*>(lp);
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(lp);
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], n, nullptr, nullptr);
  // n counted the terminating null, dropped here; a failed conversion gives n = 0 and an empty
  // string.
  text.resize(text.size() - 1);
  return text;
}

RECT ClientRectOf(HWND form, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void PostAltKey(HWND target, char ch) {
  WPARAM vk = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(ch)));
  UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  // Repeat count 1 in bit 0, scan code from bit 16, bit 29 for Alt held; the key up adds bits 30
  // and 31. For 'c', vk is 0x43.
  LPARAM down = 0x20000001 | (static_cast<LPARAM>(scan) << 16);
  PostMessageA(target, WM_SYSKEYDOWN, vk, down);
  PostMessageA(target, WM_SYSKEYUP, vk, down | 0xC0000000);
}

void PostKey(HWND target, WPARAM vk) {
  UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  PostMessageA(target, WM_KEYDOWN, vk, down);
  PostMessageA(target, WM_KEYUP, vk, down | 0xC0000000);
}

}  // namespace windowtest
