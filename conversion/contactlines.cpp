#include "conversion/contactlines.h"

#include "export/scanner.h"
#include "platform/ansitext.h"
#include "platform/textfile.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

bool IsContactLine(const std::string& line, const ExportLayout& layout) {
  return layout.ByName() ? HoldsAValue(line, layout.Separator()) : IsContactLine(line);
}

bool IsUtf8Text(const std::string& header, const CopyPassResult& copy) {
  return copy.utf8 || header.compare(0, sizeof kUtf8Mark - 1, kUtf8Mark) == 0;
}

ExportLayout LayoutOfHeader(const std::string& header, bool utf8Text) {
  const bool dirServer = HasDirServerColumn(header);
  return ExportLayout::OfHeader(utf8Text ? header : platform::AnsiToUtf8(header), dirServer);
}

void SettleLayout(const std::string& scratchPath, ExportLayout& layout) {
  if (!layout.AwaitsContactLines()) return;
  platform::TextFile scratch;
  scratch.Reset(scratchPath);
  if (scratch.IsOpen()) {
    std::string line;
    scratch.ReadLine(line);  // the header
    while (!scratch.Eof()) {
      scratch.ReadLine(line);
      if (IsContactLine(line, layout)) layout.LookAt(line);
    }
    scratch.Close();
  }
  layout.Settle();
}
