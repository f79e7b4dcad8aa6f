// Where each slot of the contact record is read from: made once per run,
// from the export's header line.
//
// How the header's number of columns and names tell the layout:
// - more than 87 columns: a later Outlook's export, in any language. Each
//   slot comes from the column of its name (export/columnnames.h); else,
//   among the first 48 columns, from its English place; else the address
//   from the column before the address type column, found in the contact
//   lines (AwaitsContactLines); else nowhere.
// - 75 to 87 columns: Outlook 98's, read by position as it always was,
//   unless "E-mail Address" (in any language) stands elsewhere; the export
//   is then read by the names of its columns.
// - fewer than 75: read by the names of its columns; a header that names
//   none of the program's columns is not recognised, and nothing is read.
//
// The e-mail block after the address (its type, display name, second and
// third addresses and their types) is read by the header's names where it
// has them; else, in a later Outlook's export, from its places after the
// address column however that was found; else, read by Outlook 98's
// positions, from Outlook 98's columns, which have no types.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "export/columns.h"
#include "export/contact.h"

class ExportLayout {
 public:
  // Outlook 98's layout, by position: column k fills slot k up to slot 54;
  // slot 55 only with the "Directory Server" column (`dirServer`), else the
  // columns after it fill the slot one higher.
  static ExportLayout Outlook98(bool dirServer, char separator = ',');
  // The layout the header line tells, its names in UTF-8 (a UTF-8 mark
  // before it is no part of it); `dirServer` is whether it announces the
  // "Directory Server" column.
  static ExportLayout OfHeader(const std::string& header, bool dirServer);
  // The layout of the names in `header`: each slot the writer reads from the
  // first column of its name, and none where the header lacks it.
  static ExportLayout ByNames(const std::vector<std::string>& header, char separator);
  // A later Outlook's layout of the names in `header`, in any language.
  static ExportLayout LaterOutlook(const std::vector<std::string>& header, char separator);

  // The byte between values: a comma, a tab or a semicolon.
  char Separator() const { return separator_; }
  // Read by the names of the columns (a later Outlook's export too): then a
  // line holding no value at all is no contact, whatever its length.
  bool ReadsByNames() const { return byName_; }
  // False when the header is too short for Outlook 98's and names none of
  // the program's columns: no slot is read from it.
  bool Recognised() const { return recognised_; }
  // The column slot `slot` is read from, or -1.
  int ColumnOf(int slot) const { return columnOf_[static_cast<std::size_t>(slot)]; }
  // The slots the e-mail block after the address is read into.
  const EmailBlockSlots& EmailBlock() const { return emailBlock_; }

  // How many values of a line the scan reads, and the slot each one fills
  // (-1: none). Made from the column of each slot.
  std::size_t ColumnsRead() const { return slotOf_.size(); }
  int SlotOf(std::size_t column) const { return slotOf_[column]; }

  // A later Outlook's export whose header does not name the address column:
  // the address stands just before the column of its type, "SMTP" or "EX"
  // in every language, which is the lowest column from the 48th on that
  // holds one of them in some contact line (one with quotes out of place,
  // whose values may have moved, only where no other holds one). Every
  // contact line is looked at, then the layout is settled.
  bool AwaitsContactLines() const { return awaitsContactLines_; }
  void LookAt(const std::string& contactLine);
  // Takes the address from the column before the type column found, and
  // the e-mail block after it; with none found, no contact has an address.
  void Settle();

 private:
  enum class Kind { kOutlook98, kNames, kLaterOutlook };

  // Outlook 98's layout, the e-mail block by the columns the header names
  // for it (`slotsNamed`, the slot each column is named for) where it names
  // them.
  static ExportLayout ByPosition(bool dirServer, char separator,
                                 const std::vector<int>& slotsNamed);
  // The e-mail block's columns not mapped yet, by the rules above;
  // `namedBlock_` holds the columns the header names for it.
  void MapEmailBlock();
  void MapColumn(int slot, int column);
  void MakeSlotsOfColumns();
  // Whether a slot is read from `column` already: a column named for one
  // slot is never read into another.
  bool Taken(int column) const;
  // The slot read from `column`, or -1.
  int SlotReading(int column) const;

  char separator_ = ',';
  Kind kind_ = Kind::kOutlook98;
  bool dirServer_ = false;
  bool byName_ = false;
  bool recognised_ = true;
  bool awaitsContactLines_ = false;
  std::size_t typeColumn_ = 0;  // the lowest type column seen so far, or 0
  std::size_t damagedTypeColumn_ = 0;  // the same, of lines with quotes out of place
  std::array<int, kSlotCount> columnOf_{};
  std::vector<int> slotOf_;
  std::array<int, kEmailBlockColumns.size()> namedBlock_{};
  EmailBlockSlots emailBlock_;
};

// The separator of an export, from its header line: a comma, unless the
// header holds no comma outside quotes (after an even count of quotes);
// then a tab if it holds one there, else a semicolon if it holds one there.
// The header may come a piece at a time, as the copy pass reads it.
class HeaderSeparator {
 public:
  void Take(const char* text, std::size_t length);
  char Separator() const { return comma_ ? ',' : tab_ ? '\t' : semicolon_ ? ';' : ','; }

 private:
  bool inQuotes_ = false;
  bool comma_ = false, tab_ = false, semicolon_ = false;
};

// The separator of a whole header line.
char SeparatorOf(const std::string& header);

// The names of the header line's columns, spaces at both ends trimmed,
// without a UTF-8 mark before the first. No column's name holds a quote or
// a separator: any quote is dropped, and a header with quotes out of place
// is parted at every separator, so that a quote typed into it costs no
// column and moves none.
std::vector<std::string> HeaderNames(const std::string& header, char separator);
