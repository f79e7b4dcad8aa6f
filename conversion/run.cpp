#include "conversion/run.h"

#include <windows.h>

#include <exception>
#include <string>

#include "addressbook/post.h"
#include "conversion/copypass.h"
#include "conversion/foldertext.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/osfile.h"

namespace {

const char kCannotOpenExport[] = "Unable to open import file.";
const char kCannotCreateSession[] = "Unable to create OLE link to Postvane!";
const char kCannotLogin[] = "Unable to access Postvane!";
const char kCannotGetBook[] = "Unable to access or create address book!";
const char kCannotCreateScratch[] = "Unable to create output file!";
const char kCannotOpenScratch[] = "Unable to open file pvcnvt.cvt.";
const char kCannotReadScratch[] = "Unable to read file pvcnvt.cvt.";

const char kRemovingCaption[] = "Removing embedded CR/LF pairs, please wait.";
const char kClosingCaption[] = "Closing temp file";
const char kPreparingCaption[] = "Preparing to import, please wait.";
const char kOpeningCaption[] = "Opening temp file.";
const char kConvertingCaption[] = "Converting to Postvane, please wait.";
const char kDoneCaption[] = "&Convert";

using Part = RunWindow::Part;

bool IsAnsiLeadByte(unsigned char b) { return IsDBCSLeadByte(b) != FALSE; }

std::string RunningProgramPath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// A step whose failure ends the program: any error shows `message`, asks the
// window to close and answers false, and the run stops there.
template <typename Step>
bool Protected(RunWindow& window, const char* message, Step step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    window.ShowError(message);
    window.RequestClose();
    return false;
  }
}

// Creates the target book or, when that fails for whatever reason, finds the
// existing one by name. `books` receives the books collection.
bool OpenTargetBook(RunWindow& window, Session& session, AutoObject& books) {
  try {
    CreateTargetBook(session, books);
    return true;
  } catch (const std::exception&) {
  }
  return Protected(window, kCannotGetBook, [&] { FindTargetBook(session, books); });
}

// The copy pass: the export into the scratch file, less the line breaks
// inside quoted values. False when the scratch file could not be created;
// the program then ends.
bool DelEmbCRLF(RunWindow& window, platform::ByteFile& exportFile, const std::string& exportPath,
                const std::string& scratchPath, CopyPassResult& copy) {
  // An export that is itself the scratch file would be destroyed by
  // creating the scratch file; it is refused like any scratch file that
  // cannot be created.
  platform::ByteFile scratch;
  if (!platform::os::SameFile(exportPath, scratchPath)) scratch.Rewrite(scratchPath);
  if (platform::IOResult() != 0 || !scratch.IsOpen()) {
    window.ShowError(kCannotCreateScratch);
    window.RequestClose();
    return false;
  }

  window.SetBusy(Part::kForm, true);
  window.SetBusy(Part::kButton, true);
  window.ShowStatus(kRemovingCaption);
  window.SetBusy(Part::kMemo, true);

  copy = CopyDroppingQuotedLineBreaks(exportFile, scratch);

  window.ShowStatus(kClosingCaption);
  scratch.Close();
  exportFile.Close();
  window.ShowStatus(kPreparingCaption);
  return true;
}

void ShowRunEnded(RunWindow& window) {
  window.SetBusy(Part::kForm, false);
  window.ShowStatus(kDoneCaption);
  window.SetBusy(Part::kButton, false);
  window.SetBusy(Part::kMemo, false);
}

// Each contact posted into the target book as the import loop reads it; the
// Converting caption and busy cursors once its layout is known.
class Posting : public ImportSink {
 public:
  Posting(RunWindow& window, ProgramState& state) : window_(window), state_(state) {}

  void Converting(bool utf8Text) override {
    // The texts of a UTF-8 export go to the mail client as UTF-8.
    codePage_ = utf8Text ? CP_UTF8 : CP_ACP;
    window_.ShowStatus(kConvertingCaption);
    window_.SetBusy(Part::kForm, true);
    window_.SetBusy(Part::kButton, true);
    window_.SetBusy(Part::kMemo, true);
  }
  bool Post(fieldtyp& record) override {
    return PostToPV(record, state_.session.TargetBook, fieldNames_, codePage_);
  }

 private:
  RunWindow& window_;
  ProgramState& state_;
  UINT codePage_ = CP_ACP;
  const FieldNames fieldNames_;  // made once for the run's every entry
};

// The import loop: the header line sets the flag and tells the layout; every
// contact line is scanned into the record and posted. False when the run
// ended before the last line; `losses` takes what was not read or posted as
// the export held it. `copy` tells whether the export is UTF-8.
bool ImportOutlook(RunWindow& window, ProgramState& state, const std::string& scratchPath,
                   const CopyPassResult& copy, RunLosses& losses) {
  window.ShowStatus(kOpeningCaption);
  Posting posting(window, state);
  switch (ImportLines(scratchPath, copy, state.fieldrec, state.DirServer, losses, posting)) {
    case ImportEnd::kCannotOpen:
      // Also where a failed write or close of the copy pass, left pending there, is reported.
      window.ShowError(kCannotOpenScratch);
      return false;
    case ImportEnd::kCannotRead:
      window.ShowError(kCannotReadScratch);
      return false;
    case ImportEnd::kRead:
      break;
  }
  ShowRunEnded(window);
  return true;
}

}  // namespace

void RunConversion(RunWindow& window, ProgramState& state, const std::string& typedPath) {
  platform::IOResult();  // no failure of an earlier run is carried into this one
  const std::string exportPath = UnquotedPath(typedPath);

  // The export stays open until the copy pass has read it; a run that ends
  // earlier closes it on the way out.
  platform::ByteFile exportFile;
  exportFile.Reset(exportPath);
  if (platform::IOResult() != 0) {
    window.ShowError(kCannotOpenExport);
    return;
  }

  // The one holder of the books collection: it is let go when the click has
  // been handled, after the import loop, whichever way the run ends.
  AutoObject books;
  Session& session = state.session;
  if (!Protected(window, kCannotCreateSession, [&] { CreateSessionObject(session); })) return;
  if (!Protected(window, kCannotLogin, [&] { LoginSession(session); })) return;
  state.ProgramDir = FolderText(RunningProgramPath(), IsAnsiLeadByte);
  GetRootAccount(session);  // not caught: a failure goes to the exception box
  if (!OpenTargetBook(window, session, books)) return;

  // Beside the export, wherever the name typed puts it: its folder is that of
  // the full path, so a bare name or "Z:x.csv" keeps the scratch file in the
  // export's folder and not at the drive's root.
  const std::string fullPath = platform::os::FullPath(exportPath);
  const std::string scratchPath = ScratchPath(fullPath.empty() ? exportPath : fullPath);
  CopyPassResult copy;
  if (!DelEmbCRLF(window, exportFile, exportPath, scratchPath, copy)) return;
  RunLosses losses(copy);
  if (!ImportOutlook(window, state, scratchPath, copy, losses)) return;

  const std::string loss = losses.Report();
  if (!loss.empty()) window.ShowWarning(loss);
}
