#include "conversion/contactlines.h"

#include "export/scanner.h"
#include "platform/textfile.h"

bool IsContactLine(const std::string& line, const ExportLayout& layout) {
  return layout.ByName() ? HoldsAValue(line, layout.Separator()) : IsContactLine(line);
}

void SettleLayout(const std::string& scratchPath, ExportLayout& layout) {
  if (!layout.AwaitsContactLine()) return;
  platform::TextFile scratch;
  scratch.Reset(scratchPath);
  if (!scratch.IsOpen()) return;
  std::string line;
  scratch.ReadLine(line);  // the header
  while (!scratch.Eof()) {
    scratch.ReadLine(line);
    if (IsContactLine(line, layout) && layout.Settle(line)) break;
  }
  scratch.Close();
}
