// Finds and answers the message boxes of a process (this one, or a program
// the test started), as a user would: a thread that watches for dialog
// windows (class #32770), reads what they show and closes them. Other
// dialogs, such as the Open dialog, are left alone.
#pragma once
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace windowtest {

// How a box is closed; None leaves it open, for the test to answer.
enum class Answer { OkButton, Enter, Escape, CloseBox, None };
// Its name, for the names of test cases.
const char* AnswerName(Answer how);

// What a message box showed when it was found.
struct SeenBox {
  std::string caption;
  std::string text;
  bool errorIcon = false;    // the system's error icon (told only in this process)
  bool warningIcon = false;  // its warning icon (likewise)
  bool hasIcon = false;      // an icon at all
  int buttons = 0;           // push buttons in the box
  bool okIsDefault = false;  // the OK button is the default button
  bool othersDisabled = false;  // every other visible window of the process took no input
  RECT rect = {0, 0, 0, 0};  // on the screen
};

// The visible top-level windows of a process, topmost first.
std::vector<HWND> ProcessWindows(DWORD pid = GetCurrentProcessId());
// Its visible dialog windows, topmost first.
std::vector<HWND> ProcessDialogs(DWORD pid = GetCurrentProcessId());
// A message box: a dialog with the static text of id 0xFFFF and no edit box.
bool IsMessageBox(HWND dialog);
SeenBox ReadBox(HWND box);
// Closes a box the way given, by posting to it as input would arrive.
void AnswerBox(HWND box, Answer how);

// Waits (pumping nothing) until pred() holds or timeoutMs has passed.
template <typename Pred>
bool WaitFor(Pred pred, DWORD timeoutMs = 20000) {
  DWORD start = GetTickCount();
  while (!pred()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

class BoxWatcher {
 public:
  explicit BoxWatcher(Answer how = Answer::OkButton, DWORD pid = GetCurrentProcessId());
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  // How the boxes found from now on are closed.
  void SetAnswer(Answer how) { answer_ = how; }
  // The boxes seen so far, in order.
  std::vector<SeenBox> Boxes() const;
  // Waits until at least n boxes have been seen and answered.
  bool WaitForBoxes(std::size_t n, DWORD timeoutMs = 20000) const;

 private:
  void Watch();

  std::atomic<Answer> answer_;
  DWORD pid_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SeenBox> boxes_;
  std::vector<HWND> answered_;
  std::thread thread_;
};

}  // namespace windowtest
