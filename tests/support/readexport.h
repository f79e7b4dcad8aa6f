// An export read as a run reads it, less the window and the mail client:
// the copy pass into a scratch file, then the import loop's reading of it.
// Header-only, on the core library alone, for the tests and the benchmarks.
#pragma once
#include <string>

#include "conversion/contactlines.h"
#include "conversion/copypass.h"
#include "conversion/lossreport.h"
#include "export/contact.h"
#include "export/layout.h"
#include "export/scanner.h"
#include "platform/bytefile.h"
#include "platform/textfile.h"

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

// The scratch file at `scratchPath` read as the import loop reads it: the
// layout told by the header line and settled, then each contact line
// scanned into the emptied `record`, and take(record) called. `copy` is
// what the copy pass told of the export; `losses`, when given, takes the
// damaged lines and the contacts. Answers the number of contacts, -1 when
// the file does not open, or -2 when its columns are not recognised; a
// failed read is left in platform::IOResult().
template <typename Take>
long ReadContactLines(const std::string& scratchPath, fieldtyp& record, Take&& take,
                      const CopyPassResult& copy = CopyPassResult(), RunLosses* losses = nullptr) {
  platform::TextFile scratch;
  scratch.Reset(scratchPath);
  if (!scratch.IsOpen()) return -1;
  std::string line;
  scratch.ReadLine(line);
  ExportLayout layout = LayoutOfHeader(line, IsUtf8Text(line, copy));
  if (!layout.Recognised() && !(line.empty() && scratch.Eof())) {
    if (losses) losses->ColumnsNotRecognised();
    return -2;
  }
  SettleLayout(scratchPath, layout);
  long contacts = 0;
  std::uint64_t lineNumber = 1;
  while (!scratch.Eof()) {
    scratch.ReadLine(line);
    ++lineNumber;
    if (!IsContactLine(line, layout)) continue;
    EmptyRecord(record);
    const bool damaged = ScanContactLine(line, record, layout);
    take(record);
    if (losses) {
      if (damaged) losses->Damaged(lineNumber);
      losses->Posted(true);
    }
    ++contacts;
  }
  scratch.Close();
  return contacts;
}
