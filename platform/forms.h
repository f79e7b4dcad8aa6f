// A thin form and component layer over Win32, holding only what Cardferry
// uses: a form, a label, an edit box, push buttons (one with a picture), a
// memo and the file-open dialog, plus the application object, the error box
// and the exception box.
//
// A window object is bound to its HWND at WM_NCCREATE; messages go to a
// virtual handler; the parent hands BN_CLICKED on to the button, which calls
// its OnClick. No C++ exception ever crosses a Windows callback: the form's
// window procedure catches it and shows it in the exception box.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace forms {

// Cursor identifiers as the form library numbers them.
enum TCursor : int {
  crDefault = 0,
  crHourGlass = -11,
};

// An error meant for the user: the exception box shows its Message().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class TForm;

// Every control: a window with a text, bounds in 96-DPI pixels and its own cursor.
class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  HWND Handle() const { return handle_; }
  std::string Text() const;                 // the caption or contents, 8-bit ANSI
  void SetText(const std::string& text);    // shows at once, even while a click runs
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);           // takes effect at once under the pointer

 protected:
  TControl() = default;
  // Called for a WM_COMMAND notification sent by this control to its parent.
  virtual void Notify(WORD /*code*/) {}
  // Shows this control's own cursor; false keeps the system's usual pointer.
  virtual bool ApplyCursor();

  HWND handle_ = nullptr;
  TCursor cursor_ = crDefault;
  friend class TForm;
};

class TLabel : public TControl {};
class TEdit : public TControl {};
class TMemo : public TControl {};

class TButton : public TControl {
 public:
  std::function<void()> OnClick;
  void Click();  // as a user's click: runs OnClick

 protected:
  void Notify(WORD code) override;
};

// A push button with a 16x16 picture left of its caption and a greyed twin.
class TBitBtn : public TButton {};

class TOpenDialog {
 public:
  std::string InitialDir;
  std::string FileName;  // the name last chosen; proposed again at the next opening
  // Shows the modal file-open dialog; true when the user chose a file.
  bool Execute(HWND owner);
};

// A top-level window that owns its controls.
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  // Asks the window to close; the application ends once control is back in
  // the message loop. The window stays on the screen until then.
  void Close();

 protected:
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};

// The modal error box: titled "Error", the error icon, the message and one OK
// (default and cancel button); returns once the user has closed it.
void ShowErrorBox(const std::string& message);

// The application object.
class TApplication {
 public:
  // Initialises COM for this thread as a single-threaded apartment and
  // remembers whether that succeeded.
  void Initialize();
  std::string Title;
  void Run();  // the message loop, until the main form is closed
  // The exception box: the message with "." appended when its last
  // character's code is above that of ".", captioned with Title.
  void ShowException(const std::string& message);
  // Releases COM if Initialize succeeded in initialising it.
  void Finalize();

 private:
  bool comInitialized_ = false;
};

extern TApplication* Application;

// Text of the exception box for an exception's message.
std::string ExceptionBoxText(const std::string& message);

}  // namespace forms
