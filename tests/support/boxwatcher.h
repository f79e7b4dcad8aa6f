// Sees and answers the message boxes of this process, as a user would:
// a thread looks for them every few milliseconds, records what each showed
// and closes it.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenBox {
  std::string caption;
  std::string text;
  bool errorIcon = false;
};

class BoxWatcher {
 public:
  // How the watcher closes each box.
  enum class Answer { kOkButton, kEnter, kEscape, kCloseBox };

  explicit BoxWatcher(Answer answer = Answer::kOkButton);
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  std::vector<SeenBox> Boxes() const;

 private:
  void Watch();
  void AnswerBox(HWND box);

  const Answer answer_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SeenBox> boxes_;
  std::vector<HWND> answered_;
  std::thread thread_;
};
