/*
 * Cuts a contact line into record slots with linevalues::ReadValues, reading only as many values
 * as the layout maps, and tests whether a line holds any non-blank value.
 */
#include "export/scanner.h"

#include "export/linevalues.h"

bool ScanContactLine(std::string& line, fieldtyp& record, const ExportLayout& layout) {
  bool damaged = false;
  const bool trim = layout.ReadsByNames();
  const std::size_t consumed = linevalues::ReadValues(
      line, layout.Separator(), layout.ColumnsRead(),
      [&](std::size_t column, linevalues::Value value) {
        // Trimming comes before the empty test, so a bare value of spaces alone, read by names,
        // leaves its slot as it was.
        if (trim && !value.quoted) value = value.TrimmedOfSpaces();
        if (value.Empty()) return;
        const int slot = layout.SlotOf(column);
        if (slot >= 0) value.CopyTo(record[static_cast<std::size_t>(slot)]);
      },
      &damaged);
  line.erase(0, consumed);
  return damaged;
}

bool HoldsAnyText(const std::string& line, char separator) {
  bool holds = false;
  linevalues::ReadValues(line, separator,
                         [&](std::size_t, const linevalues::Value& value) { holds |= !value.Blank(); });
  return holds;
}
