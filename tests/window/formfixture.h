// The main window created in the test's own process, as start-up creates it:
// COM initialised, the title set, then a TForm1 shown. Tests drive it with
// window messages and read back from the live windows.
#pragma once
#include <windows.h>

#include <string>

#include "app/Form1.h"
#include "tests/support/usertexts.h"

namespace windowtest {

// The application's title, as start-up sets it.
using usertext::kTitle;

// Initialises the application once per process, as start-up does.
void StartApplication();

// Handles the waiting messages of this thread, through the application's
// dispatch (so Tab and access keys act as in the message loop).
void Pump();

// Creates and shows the main window; deletes it (if still there) on destruction.
class MainWindow {
 public:
  MainWindow();
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  TForm1& form() { return *form_; }
  HWND hwnd() const { return hwnd_; }
  // The child window showing this text (a caption or a box's text).
  HWND Child(const std::string& text) const;

 private:
  TForm1* form_;
  HWND hwnd_;
};

std::string WindowText(HWND hwnd);
// The text a WM_SETTEXT carries, as a subclass of the window sees it: in
// Unicode once the window has a Unicode procedure, else in the ANSI code page.
std::string SetTextOf(HWND hwnd, LPARAM lp);
// The window's rectangle relative to the form's client area.
RECT ClientRectOf(HWND form, HWND child);

// Posts the keys of Alt+ch as the keyboard would send them; the message
// loop's translation makes the character messages.
void PostAltKey(HWND target, char ch);
// Posts a key press (down and up) without modifiers.
void PostKey(HWND target, WPARAM vk);

}  // namespace windowtest
