// Cardferry.exe started as a separate process and found on the screen, for
// tests and demos that drive it from outside as a user would.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace windowtest {

// A Windows path for a path of the build (a Unix path becomes one on Z:).
std::string WindowsPath(const std::string& path);

class Program {
 public:
  // Starts the program; showCommand < 0 leaves the show command unset, as
  // from a command line. The working folder is the program's own unless given.
  explicit Program(const std::string& exe, int showCommand = -1, const std::string& folder = "");
  // Ends the program if it still runs.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return pid_; }
  // Waits for the main window (class TForm1) to exist; null when it does not come.
  HWND MainWindow(DWORD timeoutMs = 30000) const;
  // Its children in creation order: file name box, Convert, Open, memo, label.
  std::vector<HWND> Components() const;
  // Waits for the process to end; false when it does not.
  bool WaitForExit(DWORD* exitCode, DWORD timeoutMs = 30000);

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// A window of a process by class name, visible or not; null when none.
HWND FindProcessWindow(DWORD pid, const char* windowClass);

}  // namespace windowtest
