/*
 * Tells the import loop which scratch lines hold a contact, whether the export is UTF-8, and what
 * layout its header line gives.
 */
#include "conversion/contactlines.h"

#include "export/scanner.h"
#include "platform/ansitext.h"
#include "platform/utf8check.h"

bool IsContactLine(const std::string& line, const ExportLayout& layout) {
  return layout.ReadsByNames() ? HoldsAnyText(line, layout.Separator())
                               : LongerThanShortestContactLine(line);
}

bool IsUtf8Text(const std::string& header, const CopyPassResult& copy) {
  return copy.utf8 || platform::BeginsWithUtf8Mark(header);
}

ExportLayout LayoutOfHeader(const std::string& header, bool utf8Text) {
  // The column is looked for in the header as read, before an ANSI header is turned into UTF-8.
  const bool dirServer = HasDirServerColumn(header);
  return ExportLayout::OfHeader(utf8Text ? header : platform::AnsiToUtf8(header), dirServer);
}
