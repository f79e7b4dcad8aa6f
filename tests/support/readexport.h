// An export read as a run reads it, less the window and the mail client:
// the copy pass into a scratch file, then the program's own import loop
// (conversion/importloop.h) over it. Header-only, on the core library alone.
#pragma once
#include <string>

#include "conversion/copypass.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"
#include "export/contact.h"
#include "platform/bytefile.h"

// The export at `exportPath` copied into `scratchPath` by the copy pass.
inline CopyPassResult CopyExport(const std::string& exportPath, const std::string& scratchPath) {
  platform::ByteFile from, to;
  from.Reset(exportPath);
  to.Rewrite(scratchPath);
  const CopyPassResult result = CopyDroppingQuotedLineBreaks(from, to);
  to.Close();
  from.Close();
  return result;
}

// The scratch file at `scratchPath` read by the import loop, take(record)
// called for each contact. `copy` is what the copy pass told of the export;
// `losses`, when given, takes what was not read as the export held it.
// Answers the number of contacts, -1 when the file does not open, or -2
// when a read failed.
template <typename Take>
long ReadContactLines(const std::string& scratchPath, fieldtyp& record, Take&& take,
                      const CopyPassResult& copy, RunLosses* losses = nullptr) {
  struct Taking : ImportSink {
    explicit Taking(Take& t) : take(t) {}
    void Converting(bool) override {}
    bool Post(fieldtyp& r) override {
      take(r);
      ++contacts;
      return true;
    }
    Take& take;
    long contacts = 0;
  } taking(take);
  RunLosses own(copy);
  bool dirServer = false;
  switch (ImportLines(scratchPath, copy, record, dirServer, losses ? *losses : own, taking)) {
    case ImportEnd::kCannotOpen:
      return -1;
    case ImportEnd::kCannotRead:
      return -2;
    case ImportEnd::kRead:
      break;
  }
  return taking.contacts;
}

// The same for a scratch file of ANSI text that joins no lines, as the copy
// pass tells of a plain export.
template <typename Take>
long ReadContactLines(const std::string& scratchPath, fieldtyp& record, Take&& take) {
  const CopyPassResult plain;
  return ReadContactLines(scratchPath, record, take, plain);
}
