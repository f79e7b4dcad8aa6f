// Answers the Open dialog from a second thread, as a user would: waits for
// it, reads what it shows, then types a name and confirms or cancels.
#pragma once
#include <windows.h>

#include <string>
#include <thread>

namespace windowtest {

// What the Open dialog showed when it came up.
struct SeenDialog {
  std::string caption;
  std::string folder;    // the folder it lists
  std::string fileName;  // the text of its file name box
  bool readOnlyShown = false;
  int filters = 0;  // entries in the file type list
  bool resizable = false;
};

class DialogUser {
 public:
  // Starts waiting for the dialog of this process; an empty name cancels it.
  explicit DialogUser(std::string choose);
  ~DialogUser();
  DialogUser(const DialogUser&) = delete;
  DialogUser& operator=(const DialogUser&) = delete;

  // Both wait until the dialog has been answered (or did not come).
  const SeenDialog& Seen();
  bool Found();

 private:
  void Answer();

  std::string choose_;
  SeenDialog seen_;
  bool found_ = false;
  std::thread thread_;
};

// A path with every part in its long form, for comparing paths.
std::string LongPath(const std::string& path);

}  // namespace windowtest
