#include "conversion/importloop.h"

#include "conversion/contactlines.h"
#include "export/internetaddress.h"
#include "export/scanner.h"
#include "platform/ioresult.h"
#include "platform/textfile.h"

namespace {

// A layout that awaits the contact lines looks at every one of them, read
// ahead; the file then starts again after its header line. A failed read
// stays pending, and the lines read until then settle the layout.
void SettleLayout(platform::TextFile& scratch, ExportLayout& layout) {
  if (!layout.AwaitsContactLines()) return;
  std::string line;
  while (!scratch.Eof()) {
    scratch.ReadLine(line);
    if (IsContactLine(line, layout)) layout.LookAt(line);
  }
  layout.Settle();
  scratch.Rewind();
  scratch.ReadLine(line);  // the header, read before
}

}  // namespace

ImportEnd ImportLines(const std::string& scratchPath, const CopyPassResult& copy, fieldtyp& record,
                      bool& dirServer, RunLosses& losses, ImportSink& sink) {
  platform::TextFile scratch;
  scratch.Reset(scratchPath);
  if (platform::IOResult() != 0) return ImportEnd::kCannotOpen;

  std::string line;
  scratch.ReadLine(line);
  if (platform::IOResult() != 0) return ImportEnd::kCannotRead;
  const bool utf8 = IsUtf8Text(line, copy);
  dirServer = HasDirServerColumn(line);
  ExportLayout layout = LayoutOfHeader(line, utf8);
  // A header whose columns are not recognised is all that is read: its
  // values would land in the wrong fields. An export without a single line
  // has nothing to recognise; it just holds no contact.
  if (!layout.Recognised() && !(line.empty() && scratch.Eof())) {
    losses.ColumnsNotRecognised();
    scratch.Close();
    return ImportEnd::kRead;
  }
  SettleLayout(scratch, layout);
  sink.Converting(utf8);

  // A failed read ends the loop here, reported, rather than passing for the
  // end of the text.
  std::uint64_t lineNumber = 1;  // the scratch file's line just read
  for (;;) {
    const bool atEnd = scratch.Eof();
    if (!atEnd) scratch.ReadLine(line);
    if (platform::IOResult() != 0) return ImportEnd::kCannotRead;
    if (atEnd) break;
    ++lineNumber;
    if (!IsContactLine(line, layout)) continue;
    EmptyRecord(record);
    if (ScanContactLine(line, record, layout)) losses.Damaged(lineNumber);
    // The entry is given an address a mail client can send to, or none.
    if (TakeInternetAddress(record, layout.EmailBlock()) == AddressTaken::kNone)
      losses.NoInternetAddress(lineNumber);
    losses.Posted(sink.Post(record));
  }
  scratch.Close();
  return ImportEnd::kRead;
}
