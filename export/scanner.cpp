#include "export/scanner.h"

#include "export/linevalues.h"

void ScanContactLine(std::string& line, fieldtyp& record, const ExportLayout& layout) {
  const std::size_t consumed = linevalues::ReadValues(
      line, layout.Separator(), layout.ColumnsRead(),
      [&](std::size_t column, const linevalues::Value& value) {
        if (value.Empty()) return;
        const int slot = layout.SlotOf(column);
        if (slot >= 0) value.CopyTo(record[static_cast<std::size_t>(slot)]);
      });
  line.erase(0, consumed);
}

void ScanContactLine(std::string& line, fieldtyp& record, bool dirServer) {
  static const ExportLayout withColumn = ExportLayout::Outlook98(true);
  static const ExportLayout without = ExportLayout::Outlook98(false);
  ScanContactLine(line, record, dirServer ? withColumn : without);
}

bool HoldsAValue(const std::string& line, char separator) {
  bool holds = false;
  const std::size_t consumed = linevalues::ReadValues(
      line, separator, [&](std::size_t, const linevalues::Value& value) { holds |= !value.Empty(); });
  return holds || consumed < line.size();
}
