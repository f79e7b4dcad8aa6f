// Cardferry.exe started as a process of its own against the stand-in mail
// client, with fault rules in its environment, and driven as a user would:
// a path typed into the file name box, a click on Convert, every message box
// answered with OK and remembered, and at last the window closed.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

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
  // refusing it.
  DrivenProgram(const std::string& folder, const std::string& faults,
                bool duplicateBooks = false);
  ~DrivenProgram();
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;

  bool Started() const { return form_ != nullptr; }
  DWORD Id() const { return program_->Id(); }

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

  const std::string& Home() const { return home_; }
  Store StoreNow() const { return ReadStore(home_); }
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
