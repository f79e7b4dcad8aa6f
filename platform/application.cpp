// The application object, the message loop, the error box and the
// exception box.
#include "platform/forms.h"

#include <commctrl.h>
#include <objbase.h>

#include <new>

namespace forms {

namespace {

const char kErrorBoxTitle[] = "Error";
const char kWarningBoxTitle[] = "Warning";
const char kOutOfMemory[] = "Out of memory";
const char kUnknownError[] = "Unknown error";
const char kApplicationClass[] = "forms.TApplication";

TApplication theApplication;

// A message box that keeps the program's windows from input while it is open
// and gives the activation back to the window that had it.
void ShowModalBox(const std::string& text, const std::string& caption, UINT icon = MB_ICONERROR) {
  HWND active = GetActiveWindow();
  {
    TApplication::NestedLoop box;
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | icon | MB_TASKMODAL);
  }
  if (active && IsWindow(active) && IsWindowVisible(active)) {
    // Our windows were still disabled when the box went away, so the system
    // may have given the activation to another program's window.
    SetForegroundWindow(active);
    SetActiveWindow(active);
  }
}

}  // namespace

TApplication* Application = &theApplication;

std::string ExceptionBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void ShowErrorBox(const std::string& message) { ShowModalBox(message, kErrorBoxTitle); }

void ShowWarningBox(const std::string& message) {
  ShowModalBox(message, kWarningBoxTitle, MB_ICONWARNING);
}

void TApplication::Initialize() {
  comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
  // A run holds the thread for as long as the export takes. The system would
  // otherwise put a frozen copy of the window in its place after a few
  // seconds, behind which the status captions and the cursors no longer show.
  DisableProcessWindowsGhosting();
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
}

void TApplication::Finalize() {
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
}

// An unseen window without size at the centre of the screen: it owns the
// forms and carries the task-bar button, captioned with the title.
HWND TApplication::Handle() {
  if (handle_ && IsWindow(handle_)) return handle_;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc;
  RegisterFormClass(kApplicationClass, AppWndProc, 0, nullptr, wc);
  handle_ = CreateWindowExA(0, kApplicationClass, Title.c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                            0, 0, nullptr, nullptr, instance, nullptr);
  if (handle_ && wc.hIcon) SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
  return handle_;
}

LRESULT CALLBACK TApplication::AppWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TForm* main = Application->mainForm_;
  HWND mainWindow = main ? main->Handle() : nullptr;
  switch (msg) {
    case WM_CLOSE:
      // Closing the task-bar button closes the main form.
      if (main) main->Close();
      return 0;
    case WM_SIZE:
      // The main form goes to the task bar with the application and comes
      // back with it.
      if (wp == SIZE_MINIMIZED && mainWindow && IsWindowVisible(mainWindow)) {
        Application->hiddenByMinimize_ = true;
        ShowWindow(mainWindow, SW_HIDE);
      } else if (wp != SIZE_MINIMIZED && Application->hiddenByMinimize_) {
        Application->hiddenByMinimize_ = false;
        if (mainWindow) {
          ShowWindow(mainWindow, SW_SHOW);
          SetActiveWindow(mainWindow);
        }
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp) && mainWindow && IsWindowVisible(mainWindow) &&
          IsWindowEnabled(mainWindow)) {
        SetActiveWindow(mainWindow);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (mainWindow && IsWindowVisible(mainWindow) && IsWindowEnabled(mainWindow)) {
        SetFocus(mainWindow);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool TApplication::Dispatch(MSG& msg) {
  if (msg.message == WM_QUIT) return false;
  TForm* form = TForm::FromHandle(msg.hwnd);
  if (!form || !form->IsDialogKey(msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

namespace {

// A mouse button pressed on a window's frame, title bar or caption buttons:
// the messages of its press, a second press and its release there, and of
// the release the window gets while it has captured the mouse.
struct NonClientButton {
  UINT press, doubleClick, release, capturedRelease;
};
constexpr NonClientButton kNonClientButtons[] = {
    {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP, WM_LBUTTONUP},
    {WM_NCRBUTTONDOWN, WM_NCRBUTTONDBLCLK, WM_NCRBUTTONUP, WM_RBUTTONUP},
    {WM_NCMBUTTONDOWN, WM_NCMBUTTONDBLCLK, WM_NCMBUTTONUP, WM_MBUTTONUP},
};

}  // namespace

// A press on the frame or the title bar (the close button, a drag, the
// system menu) has the system capture the mouse and wait in a loop of its
// own for the button's release, as the captured window gets it. A release
// held with the press was taken before any capture, as one on the title
// bar, and would never end that loop: it goes ahead of the press into the
// queue, as the loop is to see it, and is not delivered again.
void TApplication::PostReleaseOfPress(std::vector<HeldMessage>& held, std::size_t pressAt) {
  const MSG& press = held[pressAt].msg;
  const NonClientButton* button = nullptr;
  for (const NonClientButton& b : kNonClientButtons)
    if (b.press == press.message) button = &b;
  if (!button) return;
  for (std::size_t i = pressAt + 1; i < held.size(); ++i) {
    MSG& later = held[i].msg;
    if (later.message == button->press || later.message == button->doubleClick) return;  // pressed again
    if (later.message != button->release || later.hwnd != press.hwnd) continue;
    POINT at = {static_cast<short>(LOWORD(later.lParam)), static_cast<short>(HIWORD(later.lParam))};
    ScreenToClient(later.hwnd, &at);
    PostMessageW(later.hwnd, button->capturedRelease, 0,
                 MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    later.hwnd = nullptr;  // delivered
    return;
  }
}

// Posted messages and input are taken together, oldest first, as the queue
// gives them.
void TApplication::HoldQueuedInput(const TForm& form) {
  HWND window = form.Handle();
  if (!window) return;
  HeldMessage held;
  while (PeekMessageW(&held.msg, window, 0, 0,
                      PM_REMOVE | PM_NOYIELD | PM_QS_INPUT | PM_QS_POSTMESSAGE)) {
    if (held.msg.message == WM_QUIT) {  // not ours to hold: the loop must see it
      PostQuitMessage(static_cast<int>(held.msg.wParam));
      break;
    }
    GetKeyboardState(held.keys);
    held_.push_back(held);
  }
  WakeForHeldInput();
}

// The loop delivers held input before it waits for the next message, but a
// hold made while it waits (a click sent by another program runs inside
// that wait) would otherwise wait for the next message the queue happens to
// get, a move of the mouse, say. An empty message posted to the thread
// wakes it; it reaches no window.
void TApplication::WakeForHeldInput() {
  if (!held_.empty()) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

TApplication::NestedLoop::~NestedLoop() { Application->WakeForHeldInput(); }

// Each message as if it had just come from the queue: the keyboard as it
// stood then, the keys to the control that has the focus now (a click held
// before them may have moved it), and the characters a key makes handled
// before the next message.
void TApplication::DeliverHeldInput() {
  if (held_.empty()) return;
  std::vector<HeldMessage> held;
  held.swap(held_);
  delivering_ = true;
  BYTE keysNow[256];
  GetKeyboardState(keysNow);
  for (std::size_t at = 0; at < held.size(); ++at) {
    HeldMessage& h = held[at];
    MSG& msg = h.msg;
    if (!msg.hwnd || !IsWindow(msg.hwnd)) continue;
    PostReleaseOfPress(held, at);
    SetKeyboardState(h.keys);
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      HWND focus = GetFocus();
      TForm* form = TForm::FromHandle(msg.hwnd);
      if (focus && form && TForm::FromHandle(focus) == form) msg.hwnd = focus;
    }
    Dispatch(msg);
    // A peek returns WM_QUIT whatever its filter: one posted by a held close
    // goes back for the message loop, which then ends.
    MSG typed;
    bool quit = false;
    while (!quit && PeekMessageW(&typed, nullptr, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE | PM_QS_POSTMESSAGE)) {
      quit = typed.message == WM_QUIT;
      if (quit) PostQuitMessage(static_cast<int>(typed.wParam));
      else Dispatch(typed);
    }
    if (quit) break;
  }
  SetKeyboardState(keysNow);
  delivering_ = false;
}

void TApplication::Run() {
  if (!mainForm_ || !mainForm_->Handle() || terminated_) return;
  running_ = true;
  HWND app = Handle();
  SetWindowTextA(app, Title.c_str());
  int show = ShowCommand;
  if (show == SW_SHOWDEFAULT) {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
  }
  bool minimized = show == SW_SHOWMINIMIZED || show == SW_MINIMIZE ||
                   show == SW_SHOWMINNOACTIVE || show == SW_FORCEMINIMIZE;
  if (minimized) {
    // The main form first shows when the application is restored.
    hiddenByMinimize_ = true;
    ShowWindow(app, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(app, SW_SHOWNOACTIVATE);
    mainForm_->Show(show);
  }

  MSG msg;
  for (;;) {
    DeliverHeldInput();
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    Dispatch(msg);
  }
  terminated_ = true;
  running_ = false;
}

void TApplication::ProcessMessages() {
  NestedLoop loop;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!Dispatch(msg)) {
      terminated_ = true;
      break;
    }
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  if (running_) PostQuitMessage(0);
}

void TApplication::ShowException(const std::string& message) {
  ShowModalBox(ExceptionBoxText(message), Title);
}

void TApplication::HandleException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& e) {
      ShowException(e.Message());
    } catch (const std::bad_alloc&) {
      ShowException(kOutOfMemory);
    } catch (const std::exception& e) {
      ShowException(e.what());
    } catch (...) {
      ShowException(kUnknownError);
    }
  } catch (...) {
    // Not even the box could be shown; the message loop goes on.
  }
}

}  // namespace forms
