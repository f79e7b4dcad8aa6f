#include "conversion/contactlines.h"

#include "export/scanner.h"
#include "platform/ansitext.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

bool IsContactLine(const std::string& line, const ExportLayout& layout) {
  return layout.ReadsByNames() ? HoldsAnyText(line, layout.Separator())
                               : LongerThanShortestContactLine(line);
}

bool IsUtf8Text(const std::string& header, const CopyPassResult& copy) {
  return copy.utf8 || header.compare(0, sizeof kUtf8Mark - 1, kUtf8Mark) == 0;
}

ExportLayout LayoutOfHeader(const std::string& header, bool utf8Text) {
  const bool dirServer = HasDirServerColumn(header);
  return ExportLayout::OfHeader(utf8Text ? header : platform::AnsiToUtf8(header), dirServer);
}
