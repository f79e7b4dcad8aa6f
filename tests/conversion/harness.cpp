/*
 * Runs one conversion through the application's main form inside the test process. The constructor
 * points the program at a fresh temporary folder through environment variables, and it subclasses
 * Button1 to record each caption it receives. Convert types a path, clicks the button, and
 * collects the message boxes, the captions and whether the form closed. The journal and store the
 * run writes are read back from that folder.
 */
#include "tests/conversion/harness.h"

#include <commctrl.h>

#include "app/Form1.h"
#include "app/globals.h"
#include "tests/support/files.h"

ConversionHarness::ConversionHarness() {
  folder_ = NewTempFolder("conv");
  home_ = Path("home");
  journal_ = Path("journal.jsonl");
  SetEnv("POSTVANE_HOME", home_.c_str());
  SetEnv("POSTVANE_JOURNAL", journal_.c_str());
  // A null value deletes the variable, so fault rules and the duplicate setting left by an earlier
  // test do not carry over.
  SetEnv("POSTVANE_FAIL", nullptr);
  SetEnv("POSTVANE_DUPLICATE_BOOKS", nullptr);
  // Subclass id 1 and this pointer are the reference data that RecordCaption gets back; the
  // destructor removes the subclass with the same id.
  SetWindowSubclass(Form1->Button1.Handle(), RecordCaption, 1, reinterpret_cast<DWORD_PTR>(this));
}

ConversionHarness::~ConversionHarness() {
  // The run may have closed the form, in which case the button window is already gone.
  if (IsWindow(Form1->Button1.Handle()))
    RemoveWindowSubclass(Form1->Button1.Handle(), RecordCaption, 1);
  // What the run held from one run to the next, released as shut-down does.
  ReleaseModuleGlobals();
}

void ConversionHarness::SetEnv(const char* name, const char* value) {
  SetEnvironmentVariableA(name, value);
}

void ConversionHarness::SetFaults(const std::string& rules) {
  SetEnv("POSTVANE_FAIL", rules.empty() ? nullptr : rules.c_str());
}

LRESULT CALLBACK ConversionHarness::RecordCaption(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                  DWORD_PTR self) {
  // Messages with a null text pointer are passed on but not recorded.
  if (msg == WM_SETTEXT && lp)
    reinterpret_cast<ConversionHarness*>(self)->captions_.push_back(windowtest::SetTextOf(w, lp));
  return DefSubclassProc(w, msg, wp, lp);
}

RunOutcome ConversionHarness::Convert(const std::string& exportPath) {
  RunOutcome outcome;
  SetWindowTextA(Form1->Edit1.Handle(), exportPath.c_str());
  // Cleared before the click, so only this run's captions are returned.
  captions_.clear();
  {
    windowtest::BoxWatcher watcher;
    SendMessageA(Form1->Button1.Handle(), BM_CLICK, 0, 0);
    outcome.boxes = watcher.Boxes();
  }
  outcome.captions = captions_;
  outcome.finalCaption = windowtest::WindowText(Form1->Button1.Handle());
  // A close request shows once control is back in the message loop.
  HWND form = Form1->Handle();
  windowtest::Pump();
  outcome.closeRequested = !IsWindow(form);
  return outcome;
}

std::vector<Json> ConversionHarness::Journal() const {
  // A run that wrote no journal gives an empty list rather than an error.
  if (!FileExists(journal_)) return {};
  return ReadJsonLines(journal_);
}

std::vector<Json> ConversionHarness::Invokes() const {
  std::vector<Json> invokes;
  for (Json& line : Journal())
    if (line["call"].text == "Invoke") invokes.push_back(line);
  return invokes;
}

bool ConversionHarness::FormBusy() const {
  // The form counts as busy only when all three show the hourglass.
  return Form1->Cursor() == forms::crHourGlass && Form1->Button1.Cursor() == forms::crHourGlass &&
         Form1->Memo1.Cursor() == forms::crHourGlass;
}
