// Controls and forms: window creation, texts, cursors, keys and the
// dispatching of notifications from a form to its controls.
#include "platform/forms.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/widetext.h"

namespace forms {

namespace {

// Ties a form's window to its object.
const char kFormProperty[] = "forms.TForm";
// Child window identifiers start here; 1 and 2 stay free for IDOK and IDCANCEL.
constexpr int kFirstControlId = 100;

const char kFontFace[] = "MS Sans Serif";
constexpr int kFontPoints = 8;

const char kCannotCreateWindow[] = "Error creating window";

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A typed character as the ANSI character of the buttons' captions; 0 for
// one outside the code page, which no access key can be.
char AnsiChar(WPARAM typed) {
  wchar_t wide = static_cast<wchar_t>(typed);
  char ansi = 0;
  BOOL lossy = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, &ansi, 1, nullptr, &lossy) != 1 ||
      lossy) {
    return 0;
  }
  return ansi;
}

HCURSOR CursorHandle(TCursor cursor) {
  switch (cursor) {
    case crHourGlass:
      return LoadCursor(nullptr, IDC_WAIT);
    case crDefault:
      break;
  }
  return nullptr;
}

// Runs the usual cursor choice again for the window under the pointer, so
// that a cursor change shows at once although no mouse message comes.
void RefreshPointer(HWND changed) {
  POINT p;
  if (!changed || !GetCursorPos(&p)) return;
  HWND under = WindowFromPoint(p);
  if (!under || (under != changed && !IsChild(changed, under))) return;
  LRESULT hit = SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
               MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

}  // namespace

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

int Scale(int pixelsAt96) { return MulDiv(pixelsAt96, ScreenDpi(), 96); }

void RegisterFormClass(const char* className, WNDPROC procedure, UINT style, HBRUSH background,
                       WNDCLASSEXA& wc) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (GetClassInfoExA(instance, className, &wc)) return;
  const char* icon = Application->IconResource.c_str();
  wc = WNDCLASSEXA();
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, icon);
  wc.hIconSm = static_cast<HICON>(LoadImageA(instance, icon, IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  if (!RegisterClassExA(&wc)) throw Exception(kCannotCreateWindow);
}

char AccessKey(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1];
    ++i;  // "&&" is a plain "&"
  }
  return 0;
}

// --- TControl ---------------------------------------------------------------

TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

std::string TControl::Text() const {
  if (!handle_) return std::string();
  int length = GetWindowTextLengthA(handle_);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(handle_, &text[0], length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

void TControl::SetText(const std::string& text) {
  if (!handle_) return;
  SetWindowTextA(handle_, text.c_str());
  // The click handler may hold the thread for long: paint now, not at the
  // next turn of the message loop.
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  RefreshPointer(handle_);
}

void TControl::Create(TForm& parent, const TBounds& bounds, const std::string& text) {
  TCreateParams params;
  CreateParams(params);
  int id = kFirstControlId + static_cast<int>(parent.controls_.size());
  DWORD style = params.Style | WS_CHILD | WS_VISIBLE | (TabStop() ? WS_TABSTOP : 0);
  HMENU menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  if (params.Unicode) {
    std::wstring windowClass(params.WindowClass, params.WindowClass + std::strlen(params.WindowClass));
    handle_ = CreateWindowExW(params.ExStyle, windowClass.c_str(), platform::AnsiToWide(text).c_str(),
                              style, Scale(bounds.Left), Scale(bounds.Top), Scale(bounds.Width),
                              Scale(bounds.Height), parent.handle_, menu, GetModuleHandleA(nullptr),
                              nullptr);
  } else {
    handle_ = CreateWindowExA(params.ExStyle, params.WindowClass, text.c_str(), style,
                              Scale(bounds.Left), Scale(bounds.Top), Scale(bounds.Width),
                              Scale(bounds.Height), parent.handle_, menu, GetModuleHandleA(nullptr),
                              nullptr);
  }
  if (!handle_) throw Exception(kCannotCreateWindow);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(parent.font_), FALSE);
  parent.AddControl(this);
  AfterCreate();
}

// --- TForm ------------------------------------------------------------------

TForm::TForm() = default;

TForm::~TForm() {
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
  handle_ = nullptr;
  if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
  if (font_) DeleteObject(font_);
}

void TForm::CreateParams(TCreateParams& params) {
  params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

void TForm::CreateForm(const char* className, const std::string& caption, const TBounds& bounds) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc;
  RegisterFormClass(className, StaticWndProc, CS_DBLCLKS,
                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), wc);

  int dpi = ScreenDpi();
  if (!font_) {
    font_ = CreateFontA(-MulDiv(kFontPoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, kFontFace);
  }
  if (!Application->mainForm_) {
    Application->mainForm_ = this;
    Application->terminated_ = false;
  }

  TCreateParams params;
  CreateParams(params);
  HWND created = CreateWindowExA(params.ExStyle, className, caption.c_str(), params.Style,
                                 bounds.Left, bounds.Top, MulDiv(bounds.Width, dpi, 96),
                                 MulDiv(bounds.Height, dpi, 96), Application->Handle(), nullptr,
                                 instance, this);
  if (!created) {
    if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
    throw Exception(kCannotCreateWindow);
  }
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The icon on the window itself too, so the window manager and the task
  // bar show it.
  if (wc.hIcon) SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(wc.hIcon));
  if (wc.hIconSm) SendMessageA(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(wc.hIconSm));
}

void TForm::Show(int showCommand) {
  if (!handle_) return;
  ShowWindow(handle_, showCommand);
  UpdateWindow(handle_);
}

void TForm::Close() {
  if (handle_) PostMessageA(handle_, WM_CLOSE, 0, 0);
}

TForm* TForm::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root ? static_cast<TForm*>(GetPropA(root, kFormProperty)) : nullptr;
}

void TForm::AddControl(TControl* control) {
  control->parent_ = this;
  controls_.push_back(control);
}

void TForm::RemoveControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (lastFocus_ == control->handle_) lastFocus_ = nullptr;
  control->parent_ = nullptr;
}

void TForm::Detach() {
  handle_ = nullptr;
  lastFocus_ = nullptr;
  for (TControl* control : controls_) control->handle_ = nullptr;
}

TControl* TForm::ControlOf(HWND hwnd) const {
  if (!hwnd) return nullptr;
  for (TControl* control : controls_) {
    if (control->handle_ == hwnd) return control;
  }
  return nullptr;
}

// The focus goes back to the control that had it, or else to the first in
// the Tab key's round.
void TForm::FocusControl(HWND preferred) {
  auto usable = [](HWND h) { return h && IsWindowVisible(h) && IsWindowEnabled(h); };
  if (usable(preferred) && IsChild(handle_, preferred)) {
    ::SetFocus(preferred);
    return;
  }
  for (TControl* control : controls_) {
    if (control->TabStop() && usable(control->handle_)) {
      ::SetFocus(control->handle_);
      return;
    }
  }
}

bool TForm::IsDialogKey(const MSG& msg) {
  if (!handle_ || (msg.hwnd != handle_ && !IsChild(handle_, msg.hwnd))) return false;
  TControl* focused = ControlOf(GetFocus());

  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !KeyDown(VK_CONTROL) &&
      !KeyDown(VK_MENU)) {
    std::vector<TControl*> round;
    for (TControl* control : controls_) {
      if (control->TabStop() && IsWindowVisible(control->handle_) &&
          IsWindowEnabled(control->handle_)) {
        round.push_back(control);
      }
    }
    if (round.empty()) return true;
    auto at = std::find(round.begin(), round.end(), focused);
    std::size_t n = round.size();
    std::size_t next;
    if (at == round.end()) {
      next = KeyDown(VK_SHIFT) ? n - 1 : 0;
    } else {
      std::size_t i = static_cast<std::size_t>(at - round.begin());
      next = KeyDown(VK_SHIFT) ? (i + n - 1) % n : (i + 1) % n;
    }
    ::SetFocus(round[next]->handle_);
    round[next]->TabbedInto();
    return true;
  }

  // Alt+key anywhere in the form, or the key alone while a button has the
  // focus, presses the button whose caption marks that key.
  bool accessKey = msg.message == WM_SYSCHAR ||
                   (msg.message == WM_CHAR && dynamic_cast<TButton*>(focused) != nullptr);
  if (accessKey) {
    // The message loop takes messages in Unicode.
    char ch = AnsiChar(msg.wParam);
    if (!ch) return false;
    for (TControl* control : controls_) {
      if (IsWindowVisible(control->handle_) && IsWindowEnabled(control->handle_) &&
          control->ClickOnAccessKey(ch)) {
        return true;
      }
    }
    return false;
  }

  // Enter presses the button that has the focus; there is no default button.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    if (auto* button = dynamic_cast<TButton*>(focused)) {
      button->Press();
      return true;
    }
  }
  return false;
}

bool TForm::HandleSetCursor(HWND target, WORD hitTest) {
  if (hitTest != HTCLIENT) return false;
  TCursor cursor = crDefault;
  if (target == handle_) {
    // A label lets the pointer through: its own cursor first, then the form's.
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(handle_, &p);
    if (TControl* below = ControlOf(ChildWindowFromPointEx(handle_, p, CWP_SKIPINVISIBLE))) {
      cursor = below->cursor_;
    }
    if (cursor == crDefault) cursor = cursor_;
  } else if (TControl* control = ControlOf(target)) {
    cursor = control->cursor_;
  }
  HCURSOR shown = CursorHandle(cursor);
  if (!shown) return false;
  ::SetCursor(shown);
  return true;
}

LRESULT CALLBACK TForm::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TForm* form;
  if (msg == WM_NCCREATE) {
    form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    form->handle_ = hwnd;
    SetPropA(hwnd, kFormProperty, form);
  } else {
    form = static_cast<TForm*>(GetPropA(hwnd, kFormProperty));
  }
  if (!form) return DefWindowProcA(hwnd, msg, wp, lp);

  LRESULT result = 0;
  try {
    result = form->WndProc(msg, wp, lp);
  } catch (...) {
    Application->HandleException();
  }
  if (msg == WM_NCDESTROY) {
    RemovePropA(hwnd, kFormProperty);
    form->Detach();
  }
  return result;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (TControl* control = ControlOf(reinterpret_cast<HWND>(lp))) {
        control->Notify(HIWORD(wp));
        return 0;
      }
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (TControl* control = ControlOf(item->hwndItem)) {
        control->DrawItem(*item);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (TControl* control = ControlOf(reinterpret_cast<HWND>(lp))) {
        if (HBRUSH brush = control->ControlColor(reinterpret_cast<HDC>(wp))) {
          return reinterpret_cast<LRESULT>(brush);
        }
      }
      break;
    case WM_SETCURSOR:
      if (HandleSetCursor(reinterpret_cast<HWND>(wp), LOWORD(lp))) return TRUE;
      // A control without a cursor of its own keeps its usual pointer.
      if (reinterpret_cast<HWND>(wp) != handle_) return FALSE;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wp)) {
        FocusControl(lastFocus_);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      FocusControl(lastFocus_);
      return 0;
    case WM_SYSCOMMAND:
      // The main form goes down with the application window, which holds the
      // task-bar button.
      if ((wp & 0xFFF0) == SC_MINIMIZE && Application->mainForm_ == this) {
        ShowWindow(Application->Handle(), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_DESTROY:
      if (Application->mainForm_ == this) Application->Terminate();
      break;
    default:
      break;
  }
  return DefWindowProcA(handle_, msg, wp, lp);
}

}  // namespace forms
