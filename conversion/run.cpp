// The conversion run: one click on Convert, from opening the export to the
// last contact posted.
#include <exception>
#include <string>

#include "addressbook/session.h"
#include "app/Form1.h"
#include "app/globals.h"
#include "conversion/contactlines.h"
#include "conversion/copypass.h"
#include "conversion/foldertext.h"
#include "export/contact.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"
#include "platform/osfile.h"
#include "platform/textfile.h"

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

// The export, open from the run's first step to the end of the copy pass.
platform::ByteFile ExportFile;
// Set when the copy pass made the close request: the run goes no further.
bool runStopped = false;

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

// Whatever way a run ends, the export does not stay open.
struct CloseExportOnExit {
  ~CloseExportOnExit() {
    if (ExportFile.IsOpen()) ExportFile.Close();
  }
};

}  // namespace

void TForm1::Button1Click(forms::TControl* /*Sender*/) {
  platform::IOResult();  // no failure of an earlier run is carried into this one
  runStopped = false;
  CloseExportOnExit closeExport;

  ExportFile.Reset(Edit1.Text());
  if (platform::IOResult() != 0) {
    forms::ShowErrorBox(kCannotOpenExport);
    return;
  }

  try {
    CreateSessionObject();
  } catch (const std::exception&) {
    forms::ShowErrorBox(kCannotCreateSession);
    Close();
    return;
  }
  try {
    LoginSession();
  } catch (const std::exception&) {
    forms::ShowErrorBox(kCannotLogin);
    Close();
    return;
  }

  ProgramDir = FolderText(RunningProgramPath(), IsAnsiLeadByte);

  GetRootAccount();  // a failure here leaves the click handler: the exception box
  {
    AutoObject books;
    bool created = true;
    try {
      CreateTargetBook(books);
    } catch (const std::exception&) {
      created = false;
    }
    if (!created) {
      try {
        FindTargetBook(books);
      } catch (const std::exception&) {
        forms::ShowErrorBox(kCannotGetBook);
        Close();
        return;
      }
    }
  }

  DelEmbCRLF();
  if (runStopped) return;
  ImportOutlook();
}

void TForm1::DelEmbCRLF() {
  const std::string exportPath = Edit1.Text();
  const std::string scratchPath = ScratchPath(exportPath, IsAnsiLeadByte);

  // An export that is itself the scratch file would be destroyed by
  // creating the scratch file; it is refused like any scratch file that
  // cannot be created.
  platform::ByteFile scratch;
  if (!platform::os::SameFile(exportPath.c_str(), scratchPath.c_str())) scratch.Rewrite(scratchPath);
  if (platform::IOResult() != 0 || !scratch.IsOpen()) {
    forms::ShowErrorBox(kCannotCreateScratch);
    Close();
    runStopped = true;
    return;
  }

  SetCursor(forms::crHourGlass);
  Button1.SetCursor(forms::crHourGlass);
  Button1.SetText(kRemovingCaption);
  Memo1.SetCursor(forms::crHourGlass);

  CopyDroppingQuotedLineBreaks(ExportFile, scratch);

  Button1.SetText(kClosingCaption);
  scratch.Close();
  ExportFile.Close();
  Button1.SetText(kPreparingCaption);
}

void TForm1::ImportOutlook() {
  Button1.SetText(kOpeningCaption);
  platform::TextFile scratch;
  scratch.Reset(ScratchPath(Edit1.Text(), IsAnsiLeadByte));
  if (platform::IOResult() != 0) {
    forms::ShowErrorBox(kCannotOpenScratch);
    return;
  }

  std::string line;
  scratch.ReadLine(line);
  if (platform::IOResult() != 0) {
    forms::ShowErrorBox(kCannotReadScratch);
    return;
  }
  DirServer = HasDirServerColumn(line);

  Button1.SetText(kConvertingCaption);
  SetCursor(forms::crHourGlass);
  Button1.SetCursor(forms::crHourGlass);
  Memo1.SetCursor(forms::crHourGlass);

  // A failed read ends the run here, reported, rather than passing for the
  // end of the text.
  for (;;) {
    bool atEnd = scratch.Eof();
    if (!atEnd) scratch.ReadLine(line);
    if (platform::IOResult() != 0) {
      forms::ShowErrorBox(kCannotReadScratch);
      return;
    }
    if (atEnd) break;
    if (IsContactLine(line)) {
      EmptyRecord(fieldrec);
      GetFields(line);
      PostToPV();
    }
  }

  SetCursor(forms::crDefault);
  Button1.SetText(kDoneCaption);
  Button1.SetCursor(forms::crDefault);
  Memo1.SetCursor(forms::crDefault);
  scratch.Close();
}
