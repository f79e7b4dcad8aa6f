/*
 * Starts an executable as a child process and finds its top-level windows by process id and class
 * name, turning Unix build paths into Z: drive paths first. The constructor keeps the process
 * handle and id only when creation succeeds, so later calls check the handle first. The destructor
 * kills a process that is still running before closing the handle.
 */
#include "tests/window/program.h"

#include "tests/window/boxwatcher.h"

namespace windowtest {

namespace {

struct Search {
  DWORD pid;
  const char* windowClass;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  // Returning FALSE ends EnumWindows at the first window of the process whose class name matches
  // exactly.
  if (pid == search->pid && lstrcmpA(cls, search->windowClass) == 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::string WindowsPath(const std::string& path) {
  // Relative and Windows-style paths pass through unchanged; "/opt/app.exe" becomes
  // "Z:\opt\app.exe".
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

HWND FindProcessWindow(DWORD pid, const char* windowClass) {
  Search search{pid, windowClass, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

Program::Program(const std::string& exe, int showCommand, const std::string& folder) {
  std::string path = WindowsPath(exe);
  // Without a folder, the working directory is everything before the executable's last backslash.
  std::string dir = folder.empty() ? path.substr(0, path.find_last_of('\\')) : WindowsPath(folder);
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup = STARTUPINFOA();
  startup.cb = sizeof startup;
  if (showCommand >= 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
  }
  PROCESS_INFORMATION info;
  if (CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                     dir.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
  }
}

Program::~Program() {
  if (!process_) return;
  // A zero timeout only polls; a running process is ended with exit code 1 and given up to ten
  // seconds.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
}

HWND Program::MainWindow(DWORD timeoutMs) const {
  HWND found = nullptr;
  if (!process_) return nullptr;
  WaitFor([&] {
    found = FindProcessWindow(pid_, "TForm1");
    // The wait also needs a child window, so the components exist; the result only needs a visible
    // form.
    return found && IsWindowVisible(found) && GetWindow(found, GW_CHILD);
  }, timeoutMs);
  return found && IsWindowVisible(found) ? found : nullptr;
}

std::vector<HWND> Program::Components() const {
  std::vector<HWND> children;
  HWND form = FindProcessWindow(pid_, "TForm1");
  for (HWND child = form ? GetWindow(form, GW_CHILD) : nullptr; child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

bool Program::WaitForExit(DWORD* exitCode, DWORD timeoutMs) {
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, exitCode);
  return true;
}

}  // namespace windowtest
