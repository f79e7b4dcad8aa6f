/*
 * Finds the message boxes of a process by polling its visible top-level windows for the dialog
 * class, reads what each shows, then closes it with posted input. A BoxWatcher runs Watch on its
 * own thread from construction until its destructor sets stop_ and joins. The thread appends each
 * new box to boxes_ under mutex_, and Boxes copies them out for the test's thread. A box is kept
 * by handle until it closes, so it is recorded once and answered again only while it stays open.
 */
#include "tests/window/boxwatcher.h"

namespace windowtest {

namespace {

// A box still open this long after it was answered is answered again.
constexpr DWORD kAnswerAgainMs = 2000;
// The control id message boxes give their text; IsMessageBox and ReadBox both look it up.
constexpr int kMessageTextId = 0xFFFF;

std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

std::string TextOf(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  // One byte more holds the terminator; the resize keeps only what was copied, so a failed read
  // gives "".
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  n = GetWindowTextA(hwnd, &text[0], n + 1);
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return text;
}

BOOL CALLBACK AddWindow(HWND hwnd, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
  // Returning TRUE keeps the enumeration going over every window.
  return TRUE;
}

struct WindowsOf {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK AddProcessWindow(HWND hwnd, LPARAM out) {
  auto* windows = reinterpret_cast<WindowsOf*>(out);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Windows of other processes and hidden ones are skipped.
  if (pid == windows->pid && IsWindowVisible(hwnd)) windows->found.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  // EnumChildWindows reaches every descendant, not only the direct children.
  EnumChildWindows(parent, AddWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

std::vector<HWND> ProcessWindows(DWORD pid) {
  WindowsOf windows{pid, {}};
  EnumWindows(AddProcessWindow, reinterpret_cast<LPARAM>(&windows));
  return windows.found;
}

std::vector<HWND> ProcessDialogs(DWORD pid) {
  std::vector<HWND> dialogs;
  for (HWND hwnd : ProcessWindows(pid)) {
    // "#32770" is the system's dialog class, which message boxes share with other dialogs.
    if (ClassOf(hwnd) == "#32770") dialogs.push_back(hwnd);
  }
  return dialogs;
}

bool IsMessageBox(HWND dialog) {
  if (!GetDlgItem(dialog, kMessageTextId)) return false;
  for (HWND child : Children(dialog)) {
    std::string cls = ClassOf(child);
    // A dialog holding an edit box, combo box or list view, such as the Open dialog, is not taken
    // for a message box.
    if (cls == "Edit" || cls == "ComboBox" || cls == "SysListView32") return false;
  }
  return true;
}

SeenBox ReadBox(HWND box) {
  SeenBox seen;
  seen.caption = TextOf(box);
  seen.text = TextOf(GetDlgItem(box, kMessageTextId));
  GetWindowRect(box, &seen.rect);
  // Shared system icons, so a box showing them hands back the same handle; the comparisons below
  // are by handle.
  HICON error = LoadIcon(nullptr, IDI_ERROR);
  HICON warning = LoadIcon(nullptr, IDI_WARNING);
  for (HWND child : Children(box)) {
    std::string cls = ClassOf(child);
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (cls == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
      HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
      if (shown) seen.hasIcon = true;
      if (shown && shown == error) seen.errorIcon = true;
      if (shown && shown == warning) seen.warningIcon = true;
    }
    // Only visible push buttons count, so a hidden button is left out of the count.
    if (cls == "Button" && IsWindowVisible(child)) {
      LONG type = style & BS_TYPEMASK;
      if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ++seen.buttons;
    }
  }
  HWND ok = GetDlgItem(box, IDOK);
  seen.okIsDefault = ok && (GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  // Starts true; any enabled window of the process other than the box clears it.
  seen.othersDisabled = true;
  DWORD pid = 0;
  GetWindowThreadProcessId(box, &pid);
  for (HWND other : ProcessWindows(pid)) {
    if (other != box && IsWindowEnabled(other)) seen.othersDisabled = false;
  }
  return seen;
}

const char* AnswerName(Answer how) {
  switch (how) {
    case Answer::OkButton: return "OkButton";
    case Answer::Enter: return "Enter";
    case Answer::Escape: return "Escape";
    case Answer::CloseBox: return "CloseBox";
    case Answer::None: return "None";
  }
  return "Unknown";
}

void AnswerBox(HWND box, Answer how) {
  HWND ok = GetDlgItem(box, IDOK);
  // Keys and the click go to the OK button when there is one, else to the box itself.
  HWND target = ok ? ok : box;
  switch (how) {
    case Answer::OkButton:
      PostMessageA(target, BM_CLICK, 0, 0);
      break;
    case Answer::Enter:
      // lParam holds a repeat count of 1 and the key's scan code; on key up the previous-state and
      // transition bits are also set.
      PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
      PostMessageA(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
      break;
    case Answer::Escape:
      PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      PostMessageA(target, WM_KEYUP, VK_ESCAPE, 0xC0010001);
      break;
    case Answer::CloseBox:
      // Sent to the box as its system menu's Close would be, whatever button it has.
      PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Answer::None:
      break;
  }
}

BoxWatcher::BoxWatcher(Answer how, DWORD pid)
    : answer_(how), pid_(pid), thread_([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher() {
  // The loop checks stop_ each pass, so the join waits at most about one pass.
  stop_ = true;
  thread_.join();
}

std::vector<SeenBox> BoxWatcher::Boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

bool BoxWatcher::WaitForBoxes(std::size_t n, DWORD timeoutMs) const {
  // Polls under the lock every 5 ms, so the test never reads boxes_ while the thread writes it.
  return WaitFor([&] { return Boxes().size() >= n; }, timeoutMs);
}

void BoxWatcher::Watch() {
  struct Pending {
    HWND box;
    DWORD answeredAt;
  };
  std::vector<Pending> pending;
  while (!stop_) {
    for (HWND dialog : ProcessDialogs(pid_)) {
      if (!IsMessageBox(dialog)) continue;
      bool known = false;
      for (Pending& p : pending) {
        if (p.box != dialog) continue;
        known = true;
        // Tick counts subtract as unsigned values, so the age stays right when GetTickCount wraps.
        if (GetTickCount() - p.answeredAt > kAnswerAgainMs) {
          AnswerBox(dialog, answer_);
          p.answeredAt = GetTickCount();
        }
      }
      if (known) continue;
      // Read before it is answered, while the box still shows its contents.
      SeenBox seen = ReadBox(dialog);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(seen);
      }
      AnswerBox(dialog, answer_);
      pending.push_back({dialog, GetTickCount()});
    }
    for (std::size_t i = 0; i < pending.size();) {
      if (IsWindow(pending[i].box)) {
        ++i;
      } else {
        // Closed boxes are dropped, so a later box that reuses a handle is read as new.
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    Sleep(5);
  }
}

}  // namespace windowtest
