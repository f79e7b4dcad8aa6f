// Cardferry.exe started as a process of its own against the stand-in mail
// client, with fault rules in its environment, and driven as a user would:
// a path typed into the file name box, a click on Convert, every message box
// answered with OK and remembered, and at last the window closed.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/json.h"
#include "tests/support/store.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/program.h"

namespace faults {

struct Box {
  std::string caption;
  std::string text;
  bool operator==(const Box& o) const { return caption == o.caption && text == o.text; }
};
void PrintTo(const Box& box, std::ostream* os);

// What one click on Convert led to.
struct RunEnd {
  std::vector<Box> boxes;  // the message boxes of this run, in order
  std::string caption;     // Convert's caption once the run had ended
  bool programEnded = false;  // the program closed itself
  bool timedOut = false;      // the run did not end in time
};

class DrivenProgram {
 public:
  // Starts the program with the stand-in's profile and journal in `folder`
  // and the fault rules `faults` (none when empty). With `duplicateBooks`
  // the stand-in creates a second book of an existing name instead of
  // refusing it. The program's current folder is `workingFolder`, or this
  // process's when empty.
  DrivenProgram(const std::string& folder, const std::string& faults,
                bool duplicateBooks = false, const std::string& workingFolder = "");
  ~DrivenProgram();
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  bool Started() const { return form_ != nullptr; }
  DWORD Id() const { return program_->Id(); }

  // The window and its parts, for driving it by other means than Convert:
  // the file name box first, Convert second.
  HWND Form() const { return form_; }
  HWND FileNameBox() const { return edit_; }
  HWND ConvertButton() const { return convert_; }
  std::vector<HWND> Components() const;
  // Every message box of the program so far, each answered with OK.
  windowtest::BoxWatcher& Watcher() { return *watcher_; }

  // Puts `path` into the file name box; nothing more.
  void Type(const std::wstring& path);
  // Convert's caption, read without asking the program, which may be busy.
  std::string ConvertCaption() const;
  bool WaitForCaption(const std::string& caption, DWORD timeoutMs = 30000) const;

  // Types the path and clicks Convert; returns once the run has ended: the
  // program is back in its message loop with no box open, or has ended.
  RunEnd Convert(const std::string& exportPath, DWORD timeoutMs = 60000);

  // Clicks Convert `runs` times, each run once the last has ended, as long
  // as the program stays open: the boxes of every run, in order, in
  // `boxes`; the last run's end. Stops at a run that did not end in time.
  RunEnd ConvertRuns(const std::string& exportPath, int runs, std::vector<Box>& boxes);

  // Closes the window if it is still open and waits for the program to end.
  // False when it does not end; `exitCode` then stays unset.
  bool Close(DWORD* exitCode, DWORD timeoutMs = 30000);
  // Waits for the program to end, closing nothing.
  bool WaitForExit(DWORD* exitCode, DWORD timeoutMs = 30000);

  const std::string& Home() const { return home_; }
  Store StoreNow(StoreTexts texts = StoreTexts::Ansi) const { return ReadStore(home_, texts); }
  // The stand-in's journal so far; empty when it has written none.
  std::vector<Json> Journal() const;
  // How many times the session logged in: one a run that got that far.
  int Logins() const;
  // The most memory the program has had in use so far, in bytes (0 when
  // the system does not tell).
  std::size_t PeakMemory() const;
  // The live-object count of the journal's last detach line, or -1 when the
  // stand-in never wrote one.
  int LiveAtDetach() const;

 private:
  // Returns once every message posted to the program before the call has
  // been handled; false when the window is gone or the time is up.
  bool Fence(DWORD deadline);

  std::string home_, journal_;
  std::unique_ptr<windowtest::Program> program_;
  std::unique_ptr<windowtest::BoxWatcher> watcher_;
  HANDLE process_ = nullptr;  // for asking after its memory
  HWND form_ = nullptr, edit_ = nullptr, convert_ = nullptr;
  std::size_t boxesSeen_ = 0;
};

// An export with a contact per first name, in that order: each with the last
// name "Example", an e-mail address and a telephone number.
std::string ContactsExport(const std::vector<std::string>& firstNames);

// The path of the program under test.
std::string ProgramPath();

// Deletes a folder and everything in it.
void RemoveTree(const std::string& folder);

}  // namespace faults
