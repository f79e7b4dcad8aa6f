// Drives a real Cardferry main window in this process against the stand-in
// mail client: an export is typed into the file name box, Convert is
// clicked, message boxes are answered, and what the run showed is recorded.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/json.h"
#include "tests/support/store.h"
#include "tests/window/boxwatcher.h"
#include "tests/window/formfixture.h"

struct RunOutcome {
  std::vector<std::string> captions;  // every caption Convert showed, in order
  std::vector<windowtest::SeenBox> boxes;       // every message box, in order
  bool closeRequested = false;        // the window was asked to close
  std::string finalCaption;
};

class ConversionHarness {
 public:
  ConversionHarness();
  ~ConversionHarness();

  const std::string& folder() const { return folder_; }
  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

  // Fault rules of the stand-in for the sessions created from now on.
  void SetFaults(const std::string& rules);
  void SetEnv(const char* name, const char* value);

  // Types the path into the file name box and clicks Convert.
  RunOutcome Convert(const std::string& exportPath);

  Store StoreNow(StoreTexts texts = StoreTexts::Ansi) const { return ReadStore(home_, texts); }
  std::vector<Json> Journal() const;
  // The Invoke lines of the journal.
  std::vector<Json> Invokes() const;

  bool FormBusy() const;  // the busy cursor on the form, Convert and the memo

 private:
  static LRESULT CALLBACK RecordCaption(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                        DWORD_PTR self);

  std::string folder_, home_, journal_;
  std::vector<std::string> captions_;
  windowtest::MainWindow window_;
};
