// A thin form and component layer over Win32, holding only what Cardferry
// uses: a form, a label, an edit box, push buttons (one with a picture), a
// memo and the file-open dialog, plus the application object, the error box
// and the exception box.
//
// A window object is bound to its HWND at WM_NCCREATE; messages go to a
// virtual handler; the parent hands BN_CLICKED on to the button, which calls
// its OnClick. No C++ exception ever crosses a Windows callback: the form's
// window procedure catches it and shows it in the exception box.
//
// Positions and sizes are given in pixels at 96 DPI and scaled by the
// screen's DPI when the windows are created.
#pragma once
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace forms {

// Cursor identifiers as the form library numbers them.
enum TCursor : int {
  crDefault = 0,
  crHourGlass = -11,
};

// A rectangle in pixels at 96 DPI: left, top, width, height.
struct TBounds {
  int Left, Top, Width, Height;
};

// The screen's pixels per inch, and a length at 96 DPI scaled to it.
int ScreenDpi();
int Scale(int pixelsAt96);

class TForm;
class TControl;

// An event handler as the form designer wires it: the control is the sender.
using TNotifyEvent = std::function<void(TControl* Sender)>;

// What a control's window is made of; each kind of control fills it in.
struct TCreateParams {
  const char* WindowClass = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  // A Unicode window holds any text; the others hold ANSI texts.
  bool Unicode = false;
};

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

  // Creates the control's window in the form, at bounds given at 96 DPI.
  // Controls take part in the Tab key's round in the order they are created.
  void Create(TForm& parent, const TBounds& bounds, const std::string& text);

 protected:
  TControl() = default;
  virtual void CreateParams(TCreateParams& params) = 0;
  // Called once the window exists.
  virtual void AfterCreate() {}
  // Whether the Tab key stops here.
  virtual bool TabStop() const { return true; }
  // Called for a WM_COMMAND notification sent by this control to its parent.
  virtual void Notify(WORD /*code*/) {}
  // Draws an owner-drawn control.
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  // Answers WM_CTLCOLOR*: null leaves the system's colours.
  virtual HBRUSH ControlColor(HDC /*dc*/) { return nullptr; }
  // Called when the Tab key has moved the focus here.
  virtual void TabbedInto() {}
  // Whether this control answers the access key ch (Alt+ch) by a click.
  virtual bool ClickOnAccessKey(char /*ch*/) { return false; }

  HWND handle_ = nullptr;
  TCursor cursor_ = crDefault;
  TForm* parent_ = nullptr;
  friend class TForm;
};

// Static text, sized to its text in the form's font once created, so that
// the text shows in full whatever the screen's pixels per inch. The pointer
// passes through it to the form, so the form's cursor shows over it.
class TLabel : public TControl {
 protected:
  void CreateParams(TCreateParams& params) override;
  void AfterCreate() override;
  bool TabStop() const override { return false; }
};

// A single-line edit box with no length limit of its own. It holds any
// Unicode text, typed or pasted; Text() gives it in 8-bit ANSI, TextUtf8()
// whole.
class TEdit : public TControl {
 public:
  std::string TextUtf8() const;
  void SetTextUtf8(const std::string& text);  // shows at once, as SetText does

 protected:
  void CreateParams(TCreateParams& params) override;
  void AfterCreate() override;
  void TabbedInto() override;
};

// A read-only multi-line text box: word wrap, no scroll bars, the window
// colour as background, and it takes the focus so its text can be copied.
class TMemo : public TControl {
 public:
  // Replaces the text by these lines.
  void SetLines(const std::vector<std::string>& lines);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AfterCreate() override;
  HBRUSH ControlColor(HDC dc) override;
};

// A push button; it is neither the form's default nor its cancel button.
class TButton : public TControl {
 public:
  TNotifyEvent OnClick;
  void Click();  // runs OnClick
  // Presses the button as a user would: the click goes through the form's
  // window procedure, which shows an escaping exception.
  void Press();

 protected:
  void CreateParams(TCreateParams& params) override;
  void Notify(WORD code) override;
  bool ClickOnAccessKey(char ch) override;
};

// A push button with a 16x16 picture left of its caption and a greyed twin
// for the disabled state, both side by side in one bitmap.
class TBitBtn : public TButton {
 public:
  TBitBtn() = default;
  ~TBitBtn() override;
  // Takes the bitmap of glyphs, each as wide as the bitmap is high; the
  // colour of its bottom-left pixel is transparent.
  void SetGlyph(HBITMAP glyphs);

 protected:
  void CreateParams(TCreateParams& params) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  HANDLE glyphs_ = nullptr;  // an image list
  int glyphSize_ = 0;
  int glyphCount_ = 0;
};

// The system's file-open dialog, in Unicode: a file in a folder outside the
// ANSI code page can be chosen.
class TOpenDialog {
 public:
  std::string InitialDir;  // 8-bit ANSI, as the program's own path comes
  // The full path last chosen, whole in UTF-8 and as 8-bit ANSI (where a
  // character outside the code page becomes "?"). The next opening proposes
  // FileNameUtf8, or FileName when FileNameUtf8 is empty.
  std::string FileNameUtf8;
  std::string FileName;
  // Shows the modal file-open dialog; true when the user chose a file.
  bool Execute(HWND owner);
};

// A top-level window that owns its controls.
class TForm : public TControl {
 public:
  TForm();
  ~TForm() override;

  // Creates the window: window class name, caption and outer bounds at 96
  // DPI (the size is scaled, the position on the screen is not).
  void CreateForm(const char* className, const std::string& caption, const TBounds& bounds);
  void Show(int showCommand = SW_SHOWNORMAL);

  // Asks the window to close; the application ends once control is back in
  // the message loop. The window stays on the screen until then.
  void Close();

  // Handles the keys a form handles before its controls: Tab, Shift+Tab and
  // the buttons' access keys. True when the message was used up.
  bool IsDialogKey(const MSG& msg);

  // The form whose window this is (or whose control it is); null for others.
  static TForm* FromHandle(HWND hwnd);

 protected:
  void CreateParams(TCreateParams& params) override;
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  TControl* ControlOf(HWND hwnd) const;
  bool HandleSetCursor(HWND target, WORD hitTest);
  void FocusControl(HWND preferred);
  void AddControl(TControl* control);
  void RemoveControl(TControl* control);
  void Detach();

  std::vector<TControl*> controls_;  // in the order of the Tab key's round
  HFONT font_ = nullptr;
  HWND lastFocus_ = nullptr;
  friend class TControl;
};

// The modal error box: titled "Error", the error icon, the message and one OK
// (default and cancel button), centred on the screen; returns once the user
// has closed it.
void ShowErrorBox(const std::string& message);
// The same box titled "Warning", with the warning icon.
void ShowWarningBox(const std::string& message);

// The application object.
class TApplication {
 public:
  // Initialises COM for this thread as a single-threaded apartment and
  // remembers whether that succeeded.
  void Initialize();
  // The task-bar text and the exception box's caption.
  std::string Title;
  // How the main form is first shown: the program's start-up show command.
  int ShowCommand = SW_SHOWNORMAL;
  // The name of the program's icon among its resources: the icon of the
  // forms and of the task-bar button. Set before the first form is created.
  std::string IconResource = "MAINICON";

  // The first form created; the application ends when it is closed.
  TForm* MainForm() const { return mainForm_; }
  // The hidden application window: the owner of the forms, whose caption is
  // the task-bar text.
  HWND Handle();

  // The message loop, until the main form is closed. Shows the main form first.
  void Run();
  // Handles the messages waiting, then returns; for work that must see the
  // window react without the message loop. Held input waits for the loop.
  void ProcessMessages();
  // Takes the keys and clicks queued for the form and its controls, and the
  // messages posted to them, out of the queue, in order: input made while
  // the thread was busy. A modal box shown next does not see them; the
  // message loop delivers them once control is back in it, and is woken for
  // them, however it was left.
  void HoldQueuedInput(const TForm& form);
  // True while the message loop delivers held input.
  bool DeliveringHeldInput() const { return delivering_; }
  // Drops the input held and not yet delivered: for a window about to close.
  void ForgetHeldInput() { held_.clear(); }
  // Tells the message loop to stop.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The exception box: the message with "." appended when its last
  // character's code is above that of ".", captioned with Title.
  void ShowException(const std::string& message);
  // Shows the exception being handled in the exception box; called from a
  // catch block.
  void HandleException() noexcept;

  // Releases COM if Initialize succeeded in initialising it.
  void Finalize();

  // A message loop other than Run's, for as long as it lasts: a box's, a
  // dialog's, ProcessMessages'. Such a loop takes the thread's messages, the
  // message loop's wake-up among them; held input gets another wake-up when
  // it ends.
  class NestedLoop {
   public:
    NestedLoop() = default;
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
  };

 private:
  friend class TForm;
  static LRESULT CALLBACK AppWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool Dispatch(MSG& msg);

  // A message taken out of the queue, with the keyboard as it stood when it
  // was taken, for TranslateMessage and the modifier keys.
  struct HeldMessage {
    MSG msg;
    BYTE keys[256];
  };
  void DeliverHeldInput();
  void WakeForHeldInput();
  static void PostReleaseOfPress(std::vector<HeldMessage>& held, std::size_t pressAt);
  std::vector<HeldMessage> held_;
  bool delivering_ = false;

  bool comInitialized_ = false;
  bool running_ = false;
  bool terminated_ = false;
  bool hiddenByMinimize_ = false;
  TForm* mainForm_ = nullptr;
  HWND handle_ = nullptr;
};

extern TApplication* Application;

// Registers a window class of this program once: the program's icon, the
// arrow cursor, and the given procedure, style and background. Answers the
// class as registered (wc.hIcon and wc.hIconSm are the icons), or throws.
void RegisterFormClass(const char* className, WNDPROC procedure, UINT style, HBRUSH background,
                       WNDCLASSEXA& wc);

// Text of the exception box for an exception's message.
std::string ExceptionBoxText(const std::string& message);

// The access key of a caption: the character after a single "&", or 0.
char AccessKey(const std::string& caption);

}  // namespace forms
