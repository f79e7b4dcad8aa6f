/*
 * Watches this process for message boxes on a background thread that starts in the constructor and
 * is stopped and joined by the destructor. Every 5 ms, Watch lists the visible windows of the
 * standard dialog class that this process owns. For each box not yet handled, it records the
 * caption, the text and whether the icon is the system hand icon, then closes the box the way the
 * constructor's Answer says. answered_ holds the boxes already handled and loses them once they
 * are destroyed. Boxes() hands back a copy taken under the mutex.
 */
#include "tests/support/boxwatcher.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the text of a system message box
constexpr int kMessageIconId = 0x0440;  // its icon

std::string ClassName(HWND w) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

std::string WindowText(HWND w) {
  int n = GetWindowTextLengthA(w);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  // GetWindowTextLengthA may report more than is then copied, so the string is cut to the count
  // GetWindowTextA returns.
  text.resize(static_cast<std::size_t>(GetWindowTextA(w, &text[0], n + 1)));
  return text;
}

struct Found {
  DWORD pid;
  std::vector<HWND> boxes;
};

BOOL CALLBACK Collect(HWND w, LPARAM lp) {
  Found* found = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Returning TRUE keeps EnumWindows going through every top-level window.
  if (pid == found->pid && IsWindowVisible(w) && ClassName(w) == "#32770") found->boxes.push_back(w);
  return TRUE;
}

}  // namespace

// thread_ is declared last, so stop_, the mutex and the vectors are built before Watch runs.
BoxWatcher::BoxWatcher(Answer answer) : answer_(answer), thread_([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher() {
  stop_ = true;
  thread_.join();
}

std::vector<SeenBox> BoxWatcher::Boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void BoxWatcher::Watch() {
  while (!stop_) {
    Found found{GetCurrentProcessId(), {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    for (HWND box : found.boxes) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // continue skips the box while it is still closing, so it is not recorded twice; leaving
        // the block releases the lock first.
        if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) continue;
      }
      SeenBox seen;
      seen.caption = WindowText(box);
      HWND text = GetDlgItem(box, kMessageTextId);
      if (text) seen.text = WindowText(text);
      HWND icon = GetDlgItem(box, kMessageIconId);
      seen.errorIcon = icon && reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)) ==
                                   LoadIcon(nullptr, IDI_HAND);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(seen);
        answered_.push_back(box);
      }
      // The answer is posted outside the lock, so a call to Boxes() never waits on it.
      AnswerBox(box);
    }
    // Forget boxes that are gone, so a handle used again is seen again.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      answered_.erase(std::remove_if(answered_.begin(), answered_.end(),
                                     [](HWND w) { return !IsWindow(w); }),
                      answered_.end());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void BoxWatcher::AnswerBox(HWND box) {
  switch (answer_) {
    case Answer::kOkButton:
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
      break;
    case Answer::kEnter:
    case Answer::kEscape: {
      WPARAM key = answer_ == Answer::kEnter ? VK_RETURN : VK_ESCAPE;
      HWND focus = GetDlgItem(box, IDOK);
      PostMessageA(focus ? focus : box, WM_KEYDOWN, key, 0);
      // The top two bits of lParam mark a key that was down and is now released, as a real key-up
      // has them.
      PostMessageA(focus ? focus : box, WM_KEYUP, key, 0xC0000000);
      break;
    }
    case Answer::kCloseBox:
      PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}
