#include "export/layout.h"

#include <algorithm>

#include "export/columns.h"
#include "export/linevalues.h"

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kUtf8MarkSize = sizeof kUtf8Mark - 1;

// The address types of a later Outlook's "E-mail Type" column, the same in
// every language.
const char* const kAddressTypes[] = {"SMTP", "EX"};

std::string WithoutUtf8Mark(const std::string& header) {
  if (header.compare(0, kUtf8MarkSize, kUtf8Mark) == 0) return header.substr(kUtf8MarkSize);
  return header;
}

bool IsNameOf(const std::string& name, const NamedColumn& column) {
  return name == column.name || (column.laterName && name == column.laterName);
}

// The first column of the header named `name`, or -1.
int ColumnNamed(const std::vector<std::string>& names, const NamedColumn& column) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (IsNameOf(names[i], column)) return static_cast<int>(i);
  return -1;
}

const NamedColumn& ColumnOfSlot(int slot) {
  return *std::find_if(kNamedColumns.begin(), kNamedColumns.end(),
                       [slot](const NamedColumn& c) { return c.slot == slot; });
}

bool NamesAKnownColumn(const std::vector<std::string>& names) {
  for (const NamedColumn& column : kNamedColumns)
    if (ColumnNamed(names, column) >= 0) return true;
  return false;
}

}  // namespace

char SeparatorOf(const std::string& header) {
  bool inQuotes = false, tab = false, semicolon = false;
  for (char c : header) {
    if (c == linevalues::kQuote) inQuotes = !inQuotes;
    if (inQuotes) continue;
    if (c == ',') return ',';
    tab |= c == '\t';
    semicolon |= c == ';';
  }
  return tab ? '\t' : semicolon ? ';' : ',';
}

std::vector<std::string> HeaderNames(const std::string& header, char separator) {
  const std::string text = WithoutUtf8Mark(header);
  std::vector<std::string> names;
  linevalues::ReadValues(text, separator, [&](std::size_t, const linevalues::Value& value) {
    names.push_back(value.Text());
  });
  return names;
}

ExportLayout ExportLayout::Outlook98(bool dirServer, char separator) {
  ExportLayout layout;
  layout.separator_ = separator;
  layout.columnOf_.fill(-1);
  for (int slot = 0; slot <= slots::kLastScanned; ++slot) {
    if (slot < slots::kDirectoryServer || dirServer)
      layout.MapColumn(slot, slot);
    else if (slot > slots::kDirectoryServer)
      layout.MapColumn(slot, slot - 1);
  }
  layout.MakeSlotsOfColumns();
  return layout;
}

ExportLayout ExportLayout::ByNames(const std::vector<std::string>& header, char separator) {
  ExportLayout layout;
  layout.separator_ = separator;
  layout.byName_ = true;
  layout.columnOf_.fill(-1);
  for (const NamedColumn& column : kNamedColumns)
    layout.MapColumn(column.slot, ColumnNamed(header, column));
  layout.MakeSlotsOfColumns();
  return layout;
}

ExportLayout ExportLayout::OfHeader(const std::string& header, bool dirServer) {
  const char separator = SeparatorOf(header);
  const std::vector<std::string> names = HeaderNames(header, separator);
  // Outlook 98 writes the address in the column the scan has always read it
  // from; a header without the name may be Outlook 98's in another language.
  const int email = ColumnNamed(names, ColumnOfSlot(slots::kEmail));
  const int email98 = dirServer ? slots::kEmail : slots::kEmail - 1;
  if (email >= 0 && email != email98) return ByNames(names, separator);

  ExportLayout layout = Outlook98(dirServer, separator);
  layout.awaitsContactLine_ = email < 0 &&
                              names.size() == static_cast<std::size_t>(kLaterOutlookColumns) &&
                              !NamesAKnownColumn(names);
  return layout;
}

bool ExportLayout::Settle(const std::string& contactLine) {
  if (!awaitsContactLine_) return true;
  std::string type;
  linevalues::ReadValues(contactLine, separator_, kLaterOutlookEmailType + 1,
                         [&](std::size_t column, const linevalues::Value& value) {
                           if (column == kLaterOutlookEmailType) type = value.Text();
                         });
  // A contact without an address, or with one of another type (a fax
  // number's "FAX"), says nothing: a later line may.
  if (std::none_of(std::begin(kAddressTypes), std::end(kAddressTypes),
                   [&](const char* t) { return type == t; }))
    return false;

  // A later Outlook's export in another language: every column where the
  // later layout has it.
  awaitsContactLine_ = false;
  columnOf_.fill(-1);
  for (const NamedColumn& column : kNamedColumns) MapColumn(column.slot, column.laterColumn);
  MakeSlotsOfColumns();
  return true;
}

void ExportLayout::MapColumn(int slot, int column) {
  columnOf_[static_cast<std::size_t>(slot)] = column;
}

void ExportLayout::MakeSlotsOfColumns() {
  int last = -1;
  for (int column : columnOf_) last = std::max(last, column);
  slotOf_.assign(static_cast<std::size_t>(last + 1), -1);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const int column = columnOf_[static_cast<std::size_t>(slot)];
    if (column >= 0) slotOf_[static_cast<std::size_t>(column)] = slot;
  }
}
