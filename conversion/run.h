// The conversion run: one click on Convert, from opening the export to the
// last contact posted.
#pragma once
#include <string>

#include "conversion/programstate.h"

// What the run needs of the main window, and nothing more.
class RunWindow {
 public:
  enum class Part { kForm, kButton, kMemo };

  // The Convert button's caption, the run's status line; shows at once.
  virtual void ShowStatus(const char* caption) = 0;
  // The busy or the default cursor on one part of the window.
  virtual void SetBusy(Part part, bool busy) = 0;
  // The error box; returns once the user has closed it.
  virtual void ShowError(const std::string& message) = 0;
  // The same box as a warning, for news that is not a failure.
  virtual void ShowWarning(const std::string& message) = 0;
  // Asks the window to close; the program ends once the click has returned.
  virtual void RequestClose() = 0;

 protected:
  ~RunWindow() = default;
};

// Converts the export named by `typedPath`, the file name box's text in
// UTF-8. Shows its progress and errors in `window`; what outlives the run is
// in `state`.
// Failures that the run does not catch leave it as exceptions, for the
// exception box.
void RunConversion(RunWindow& window, ProgramState& state, const std::string& typedPath);
