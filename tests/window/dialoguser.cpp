/*
 * Plays the user of the Open dialog on a thread of its own: the constructor starts Answer, which
 * waits for a dialog of this process that is not a message box. Answer records what the dialog
 * shows into seen_ and found_, then either cancels it or types choose_ and clicks OK. Seen and
 * Found join the thread before reading, so those fields are only read once Answer has finished
 * writing them.
 */
#include "tests/window/dialoguser.h"

#include <commdlg.h>
#include <dlgs.h>

#include "tests/window/boxwatcher.h"

namespace windowtest {

namespace {

// The dialog's own messages carry texts in the dialog's character set.
std::string DialogText(HWND dialog, UINT message) {
  if (IsWindowUnicode(dialog)) {
    wchar_t text[MAX_PATH * 2] = {};
    SendMessageW(dialog, message, MAX_PATH * 2, reinterpret_cast<LPARAM>(text));
    // A wide character can take two ANSI bytes, so this buffer is twice the size of the wide one.
    char ansi[MAX_PATH * 4] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    return ansi;
  }
  char text[MAX_PATH * 2] = {};
  SendMessageA(dialog, message, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

void SetDialogText(HWND dialog, int control, const std::string& text) {
  if (IsWindowUnicode(dialog)) {
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH * 2);
    SendMessageW(dialog, CDM_SETCONTROLTEXT, control, reinterpret_cast<LPARAM>(wide));
    return;
  }
  SendMessageA(dialog, CDM_SETCONTROLTEXT, control, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND FindOpenDialog() {
  HWND found = nullptr;
  WaitFor([&] {
    for (HWND dialog : ProcessDialogs()) {
      // Keeps the last such dialog of the scan; found stays null if none appears within the wait,
      // which Answer records as not found.
      if (!IsMessageBox(dialog)) found = dialog;
    }
    return found != nullptr;
  });
  return found;
}

}  // namespace

DialogUser::DialogUser(std::string choose)
    : choose_(std::move(choose)), thread_([this] { Answer(); }) {}

DialogUser::~DialogUser() {
  if (thread_.joinable()) thread_.join();
}

const SeenDialog& DialogUser::Seen() {
  if (thread_.joinable()) thread_.join();
  return seen_;
}

bool DialogUser::Found() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

void DialogUser::Answer() {
  HWND dialog = FindOpenDialog();
  found_ = dialog != nullptr;
  if (!dialog) return;
  char caption[256] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  seen_.caption = caption;
  seen_.folder = DialogText(dialog, CDM_GETFOLDERPATH);
  seen_.fileName = DialogText(dialog, CDM_GETSPEC);
  HWND readOnly = GetDlgItem(dialog, chx1);
  seen_.readOnlyShown = readOnly && IsWindowVisible(readOnly);
  seen_.filters = static_cast<int>(SendDlgItemMessageA(dialog, cmb1, CB_GETCOUNT, 0, 0));
  seen_.resizable = (GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
  if (choose_.empty()) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The file name box is the cmb13 combo when the dialog has one, else the edt1 edit.
  SetDialogText(dialog, GetDlgItem(dialog, cmb13) ? cmb13 : edt1, choose_);
  // Posted rather than sent, so this thread does not wait for the dialog to handle the click.
  PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

std::string LongPath(const std::string& path) {
  char full[MAX_PATH * 2] = {};
  // The buffer starts zeroed, so a call that writes nothing gives an empty string.
  GetLongPathNameA(path.c_str(), full, sizeof full);
  return full;
}

}  // namespace windowtest
