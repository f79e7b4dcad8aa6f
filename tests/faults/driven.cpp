#include "tests/faults/driven.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <ostream>

#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"

namespace faults {

namespace {

constexpr DWORD kPollMs = 2000;

std::string TextOf(HWND hwnd) {
  char text[512] = {};
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                           SMTO_NORMAL, kPollMs, &got))
    return std::string();
  return text;
}

bool MessageBoxOpen(DWORD pid) {
  for (HWND dialog : windowtest::ProcessDialogs(pid))
    if (windowtest::IsMessageBox(dialog)) return true;
  return false;
}

bool Before(DWORD deadline) { return static_cast<LONG>(deadline - GetTickCount()) > 0; }

}  // namespace

void PrintTo(const Box& box, std::ostream* os) {
  *os << "[" << box.caption << "] \"" << box.text << "\"";
}

std::string ContactsExport(const std::vector<std::string>& firstNames) {
  using namespace column;
  std::string bytes = OutlookHeader() + "\r\n";
  for (const std::string& name : firstNames)
    bytes += OutlookLine({{kFirst, name}, {kLast, "Example"}, {kEmail, name + "@example.com"},
                          {kPhone, "555-0100"}}) +
             "\r\n";
  return bytes;
}

std::string ProgramPath() { return CARDFERRY_EXE; }

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(folder.c_str());
}

DrivenProgram::DrivenProgram(const std::string& folder, const std::string& faults,
                             bool duplicateBooks, const std::string& workingFolder)
    : home_(folder + "\\home"), journal_(folder + "\\journal.jsonl") {
  // The program inherits these; it reads none of them itself, the stand-in does.
  SetEnvironmentVariableA("POSTVANE_HOME", home_.c_str());
  SetEnvironmentVariableA("POSTVANE_JOURNAL", journal_.c_str());
  SetEnvironmentVariableA("POSTVANE_FAIL", faults.empty() ? nullptr : faults.c_str());
  SetEnvironmentVariableA("POSTVANE_DUPLICATE_BOOKS", duplicateBooks ? "1" : nullptr);
  program_.reset(new windowtest::Program(ProgramPath(), -1, workingFolder));
  if (!program_->Started()) return;
  process_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program_->Id());
  watcher_.reset(new windowtest::BoxWatcher(windowtest::Answer::OkButton, program_->Id()));
  HWND form = program_->MainWindow();
  std::vector<HWND> parts = program_->Components();
  if (!form || parts.size() < 2) return;
  form_ = form;
  edit_ = parts[0];
  convert_ = parts[1];
}

DrivenProgram::~DrivenProgram() {
  watcher_.reset();
  program_.reset();  // ends the program if it still runs
  if (process_) CloseHandle(process_);
}

std::size_t DrivenProgram::PeakMemory() const {
  PROCESS_MEMORY_COUNTERS counters = PROCESS_MEMORY_COUNTERS();
  counters.cb = sizeof counters;
  if (!process_ || !GetProcessMemoryInfo(process_, &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

bool DrivenProgram::Fence(DWORD deadline) {
  DWORD_PTR result = 0;
  while (IsWindow(edit_) && Before(deadline)) {
    if (SendMessageTimeoutA(edit_, EM_SETMODIFY, FALSE, 0, SMTO_NORMAL, kPollMs, &result)) break;
  }
  if (!IsWindow(edit_) || !Before(deadline)) return false;
  PostMessageA(edit_, EM_SETMODIFY, TRUE, 0);
  while (IsWindow(edit_) && Before(deadline)) {
    if (SendMessageTimeoutA(edit_, EM_GETMODIFY, 0, 0, SMTO_NORMAL, kPollMs, &result) && result)
      return true;
  }
  return false;
}

RunEnd DrivenProgram::Convert(const std::string& exportPath, DWORD timeoutMs) {
  RunEnd end;
  if (!form_ || !IsWindow(form_)) {
    end.programEnded = true;
    return end;
  }
  const DWORD deadline = GetTickCount() + timeoutMs;
  SendMessageA(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(exportPath.c_str()));
  PostMessageA(convert_, BM_CLICK, 0, 0);

  // The click is handled once a message posted after it comes through with
  // no box open. A box's own loop handles posted messages too, so the run
  // counts as ended only when that holds twice in a row with no new box
  // between: the second message was posted after any box had closed.
  int quiet = 0;
  std::size_t seen = watcher_->Boxes().size();
  while (quiet < 2) {
    if (!Fence(deadline)) break;
    if (MessageBoxOpen(program_->Id())) {
      quiet = 0;
      continue;
    }
    std::size_t now = watcher_->Boxes().size();
    quiet = now == seen ? quiet + 1 : 0;
    seen = now;
  }

  std::vector<windowtest::SeenBox> boxes = watcher_->Boxes();
  for (std::size_t i = boxesSeen_; i < boxes.size(); ++i)
    end.boxes.push_back({boxes[i].caption, boxes[i].text});
  boxesSeen_ = boxes.size();
  if (quiet == 2) {
    end.caption = TextOf(convert_);
  } else if (!IsWindow(edit_)) {
    // The window is going away: the program ends itself.
    DWORD code = 0;
    end.programEnded = program_->WaitForExit(&code, 30000);
    end.timedOut = !end.programEnded;
  } else {
    end.timedOut = true;
  }
  return end;
}

bool DrivenProgram::Close(DWORD* exitCode, DWORD timeoutMs) {
  if (form_ && IsWindow(form_)) PostMessageA(form_, WM_CLOSE, 0, 0);
  return program_->WaitForExit(exitCode, timeoutMs);
}

std::vector<HWND> DrivenProgram::Components() const { return program_->Components(); }

bool DrivenProgram::WaitForExit(DWORD* exitCode, DWORD timeoutMs) {
  return program_->WaitForExit(exitCode, timeoutMs);
}

void DrivenProgram::Type(const std::wstring& path) {
  SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

std::string DrivenProgram::ConvertCaption() const {
  char text[128] = {};
  GetWindowTextA(convert_, text, sizeof text);
  return text;
}

bool DrivenProgram::WaitForCaption(const std::string& caption, DWORD timeoutMs) const {
  return windowtest::WaitFor([&] { return ConvertCaption() == caption; }, timeoutMs);
}

std::vector<Json> DrivenProgram::Journal() const {
  return FileExists(journal_) ? ReadJsonLines(journal_) : std::vector<Json>();
}

int DrivenProgram::Logins() const {
  int n = 0;
  for (const Json& line : Journal())
    if (line["call"].text == "Invoke" && line["member"].text == "Login") ++n;
  return n;
}

int DrivenProgram::LiveAtDetach() const {
  if (!FileExists(journal_)) return -1;
  int live = -1;
  for (const Json& line : Journal())
    if (line["event"].text == "detach") live = line["live"].Int();
  return live;
}

}  // namespace faults

namespace faults {

RunEnd DrivenProgram::ConvertRuns(const std::string& exportPath, int runs, std::vector<Box>& boxes) {
  RunEnd last;
  for (int run = 1; run <= runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    last = Convert(exportPath);
    if (last.timedOut) {
      ADD_FAILURE() << "the run did not end";
      break;
    }
    boxes.insert(boxes.end(), last.boxes.begin(), last.boxes.end());
    if (run < runs && last.programEnded) {
      ADD_FAILURE() << "the program ended too early";
      break;
    }
  }
  return last;
}

}  // namespace faults
