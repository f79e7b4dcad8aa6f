#include "export/layout.h"

#include <algorithm>

#include "export/columnnames.h"
#include "export/columns.h"
#include "export/linevalues.h"
#include "platform/utf8check.h"

namespace {

// The address types of a later Outlook's "E-mail Type" column, the same in
// every language.
const char* const kAddressTypes[] = {"SMTP", "EX"};

std::string WithoutUtf8Mark(const std::string& header) {
  if (platform::BeginsWithUtf8Mark(header)) return header.substr(platform::kUtf8MarkSize);
  return header;
}

bool CountsAt(ColumnName::Where where, std::size_t column) {
  switch (where) {
    case ColumnName::Where::kAnyColumn:
      return true;
    case ColumnName::Where::kFirstColumn:
      return column == 0;
    case ColumnName::Where::kNotFirstColumn:
      return column != 0;
  }
  return false;
}

// The slot a header's name at `column` is a name of, or -1.
int SlotNamed(const std::string& name, std::size_t column) {
  for (const ColumnName& spelling : kColumnNames)
    if (name == spelling.name && CountsAt(spelling.where, column)) return spelling.slot;
  return -1;
}

// The slot each column of the header is named for, or -1.
std::vector<int> SlotsNamed(const std::vector<std::string>& names) {
  std::vector<int> slots;
  for (std::size_t i = 0; i < names.size(); ++i) slots.push_back(SlotNamed(names[i], i));
  return slots;
}

// The first column named for `slot`, in any spelling, or -1.
int ColumnNamed(const std::vector<int>& slotsNamed, int slot) {
  const auto it = std::find(slotsNamed.begin(), slotsNamed.end(), slot);
  return it == slotsNamed.end() ? -1 : static_cast<int>(it - slotsNamed.begin());
}

// The columns the header names for the e-mail block, in the order of
// kEmailBlockColumns, or -1.
std::array<int, kEmailBlockColumns.size()> NamedBlock(const std::vector<int>& slotsNamed) {
  std::array<int, kEmailBlockColumns.size()> columns{};
  for (std::size_t i = 0; i < columns.size(); ++i)
    columns[i] = ColumnNamed(slotsNamed, kEmailBlockColumns[i].slot);
  return columns;
}

bool IsAddressType(const linevalues::Value& value) {
  return std::any_of(std::begin(kAddressTypes), std::end(kAddressTypes), [&](const char* type) {
    return value.length == std::char_traits<char>::length(type) &&
           std::equal(value.text, value.text + value.length, type);
  });
}

}  // namespace

void HeaderSeparator::Take(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length && !comma_; ++i) {
    const char c = text[i];
    if (c == linevalues::kQuote) inQuotes_ = !inQuotes_;
    if (inQuotes_) continue;
    comma_ |= c == ',';
    tab_ |= c == '\t';
    semicolon_ |= c == ';';
  }
}

char SeparatorOf(const std::string& header) {
  HeaderSeparator separator;
  separator.Take(header.data(), header.size());
  return separator.Separator();
}

std::vector<std::string> HeaderNames(const std::string& header, char separator) {
  const std::string text = WithoutUtf8Mark(header);
  std::vector<std::string> names;
  bool damaged = false;
  linevalues::ReadValues(
      text, separator,
      [&](std::size_t, const linevalues::Value& value) { names.push_back(value.Text()); },
      &damaged);
  if (damaged) {
    // A quote out of place: no column's name holds a separator, so every
    // separator parts two names.
    names.clear();
    std::size_t from = 0;
    for (;;) {
      const std::size_t to = std::min(text.find(separator, from), text.size());
      names.push_back(text.substr(from, to - from));
      if (to == text.size()) break;
      from = to + 1;
    }
  }
  // Nor does any name hold a quote: one left in it was typed there.
  for (std::string& name : names) {
    name.erase(std::remove(name.begin(), name.end(), linevalues::kQuote), name.end());
    const char* begin = name.data();
    std::size_t length = name.size();
    linevalues::TrimSpaces(begin, length);
    name = std::string(begin, length);
  }
  return names;
}

ExportLayout ExportLayout::Outlook98(bool dirServer, char separator) {
  return ByPosition(dirServer, separator, {});
}

ExportLayout ExportLayout::ByPosition(bool dirServer, char separator,
                                      const std::vector<int>& slotsNamed) {
  ExportLayout layout;
  layout.separator_ = separator;
  layout.dirServer_ = dirServer;
  layout.columnOf_.fill(-1);
  for (int slot = 0; slot <= slots::kLastScanned; ++slot) {
    if (slot < slots::kDirectoryServer || dirServer)
      layout.MapColumn(slot, slot);
    else if (slot > slots::kDirectoryServer)
      layout.MapColumn(slot, slot - 1);
  }
  layout.namedBlock_ = NamedBlock(slotsNamed);
  layout.MapEmailBlock();
  layout.MakeSlotsOfColumns();
  return layout;
}

ExportLayout ExportLayout::ByNames(const std::vector<std::string>& header, char separator) {
  ExportLayout layout;
  layout.separator_ = separator;
  layout.kind_ = Kind::kNames;
  layout.byName_ = true;
  layout.columnOf_.fill(-1);
  const std::vector<int> slotsNamed = SlotsNamed(header);
  for (const NamedColumn& column : kNamedColumns)
    layout.MapColumn(column.slot, ColumnNamed(slotsNamed, column.slot));
  layout.namedBlock_ = NamedBlock(slotsNamed);
  layout.MapEmailBlock();
  layout.MakeSlotsOfColumns();
  return layout;
}

ExportLayout ExportLayout::LaterOutlook(const std::vector<std::string>& header, char separator) {
  ExportLayout layout = ByNames(header, separator);
  layout.kind_ = Kind::kLaterOutlook;
  for (const NamedColumn& column : kNamedColumns) {
    if (layout.ColumnOf(column.slot) >= 0) continue;
    // A name damaged on its way, or a language without a table: the first
    // columns are where they are in English.
    if (column.laterColumn < kLaterOutlookOrderedColumns && !layout.Taken(column.laterColumn))
      layout.MapColumn(column.slot, column.laterColumn);
    else if (column.slot == slots::kEmail)
      layout.awaitsContactLines_ = true;
  }
  layout.MapEmailBlock();
  layout.MakeSlotsOfColumns();
  return layout;
}

ExportLayout ExportLayout::OfHeader(const std::string& header, bool dirServer) {
  const char separator = SeparatorOf(header);
  const std::vector<std::string> names = HeaderNames(header, separator);
  const std::size_t columns = names.size();
  if (columns > static_cast<std::size_t>(kMostOutlook98Columns))
    return LaterOutlook(names, separator);
  if (columns < static_cast<std::size_t>(kFewestOutlook98Columns)) {
    ExportLayout layout = ByNames(names, separator);
    const std::vector<int> slotsNamed = SlotsNamed(names);
    // The e-mail block's types and display name say nothing of a contact
    // without an address or a name: a header of those alone is not one.
    layout.recognised_ = std::any_of(slotsNamed.begin(), slotsNamed.end(), [](int slot) {
      return slot >= 0 && slot != slots::kEmailType && slot != slots::kEmailDisplayName &&
             slot != slots::kEmail2Type && slot != slots::kEmail3Type;
    });
    return layout;
  }
  // Outlook 98 writes the address in the column the scan has always read it
  // from; a header without the name may be Outlook 98's in another language.
  const std::vector<int> slotsNamed = SlotsNamed(names);
  const int email = ColumnNamed(slotsNamed, slots::kEmail);
  const int email98 = dirServer ? slots::kEmail : slots::kEmail - 1;
  if (email >= 0 && email != email98) return ByNames(names, separator);
  return ByPosition(dirServer, separator, slotsNamed);
}

void ExportLayout::LookAt(const std::string& contactLine) {
  if (!awaitsContactLines_) return;
  // Only columns below the lowest type column seen so far in sound lines
  // can lower it.
  const std::size_t most = typeColumn_ ? typeColumn_ : static_cast<std::size_t>(-1);
  std::size_t lowest = 0;
  bool damaged = false;
  linevalues::ReadValues(
      contactLine, separator_, most,
      [&](std::size_t column, const linevalues::Value& value) {
        if (column >= static_cast<std::size_t>(kLaterOutlookOrderedColumns) &&
            (lowest == 0 || column < lowest) && IsAddressType(value))
          lowest = column;
      },
      &damaged);
  // A line with quotes out of place may have its values moved from their
  // columns: it counts only where no sound line holds a type.
  std::size_t& seen = damaged ? damagedTypeColumn_ : typeColumn_;
  if (lowest != 0 && (seen == 0 || lowest < seen)) seen = lowest;
}

void ExportLayout::Settle() {
  if (!awaitsContactLines_) return;
  awaitsContactLines_ = false;
  if (typeColumn_ == 0) typeColumn_ = damagedTypeColumn_;
  if (typeColumn_ == 0 || Taken(static_cast<int>(typeColumn_) - 1)) return;
  MapColumn(slots::kEmail, static_cast<int>(typeColumn_) - 1);
  MapEmailBlock();
  MakeSlotsOfColumns();
}

void ExportLayout::MapEmailBlock() {
  const int address = ColumnOf(slots::kEmail);
  for (std::size_t i = 0; i < kEmailBlockColumns.size(); ++i) {
    const EmailBlockColumn& part = kEmailBlockColumns[i];
    int& slot = emailBlock_.*part.part;
    if (slot >= 0) continue;
    int column = namedBlock_[i];
    if (column < 0 && kind_ == Kind::kLaterOutlook && address >= 0)
      column = address + part.afterAddress;
    if (column < 0 && kind_ == Kind::kOutlook98 && part.outlook98Column >= 0)
      column = dirServer_ ? part.outlook98Column : part.outlook98Column - 1;
    if (column < 0) continue;
    // Outlook 98's line fills a slot from each of its first columns: the
    // block's value is read there. Elsewhere a column read for another slot
    // is that slot's.
    const int readInto = SlotReading(column);
    if (kind_ == Kind::kOutlook98 && readInto >= 0) {
      slot = readInto;
    } else if (readInto < 0) {
      MapColumn(part.slot, column);
      slot = part.slot;
    }
  }
}

int ExportLayout::SlotReading(int column) const {
  const auto it = std::find(columnOf_.begin(), columnOf_.end(), column);
  return it == columnOf_.end() ? -1 : static_cast<int>(it - columnOf_.begin());
}

void ExportLayout::MapColumn(int slot, int column) {
  columnOf_[static_cast<std::size_t>(slot)] = column;
}

bool ExportLayout::Taken(int column) const { return SlotReading(column) >= 0; }

void ExportLayout::MakeSlotsOfColumns() {
  int last = -1;
  for (int column : columnOf_) last = std::max(last, column);
  slotOf_.assign(static_cast<std::size_t>(last + 1), -1);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const int column = columnOf_[static_cast<std::size_t>(slot)];
    if (column >= 0) slotOf_[static_cast<std::size_t>(column)] = slot;
  }
}
