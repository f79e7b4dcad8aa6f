// Where each slot of the contact record is read from: made once per run,
// from the export's header line.
//
// Outlook 98's own export is read by position, as it always was. An export
// whose header puts "E-mail Address" elsewhere (a later Outlook's, or the
// export wizard's own choice and order of columns) is read by the names of
// its columns. When in doubt, position wins.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "export/contact.h"

class ExportLayout {
 public:
  // Outlook 98's layout, by position: column k fills slot k up to slot 54;
  // slot 55 only with the "Directory Server" column (`dirServer`), else the
  // columns after it fill the slot one higher.
  static ExportLayout Outlook98(bool dirServer, char separator = ',');
  // The layout the header line tells (a UTF-8 mark before it is no part of
  // it); `dirServer` is whether it announces the "Directory Server" column.
  static ExportLayout OfHeader(const std::string& header, bool dirServer);
  // The layout of the names in `header`: each slot the writer reads from the
  // first column of its name, and none where the header lacks it.
  static ExportLayout ByNames(const std::vector<std::string>& header, char separator);

  // The byte between values: a comma, a tab or a semicolon.
  char Separator() const { return separator_; }
  // Read by the names of the columns: then a line holding no value at all
  // is no contact, whatever its length.
  bool ByName() const { return byName_; }
  // The column slot `slot` is read from, or -1.
  int ColumnOf(int slot) const { return columnOf_[static_cast<std::size_t>(slot)]; }

  // How many values of a line the scan reads, and the slot each one fills
  // (-1: none). Made from the column of each slot.
  std::size_t ColumnsRead() const { return slotOf_.size(); }
  int SlotOf(std::size_t column) const { return slotOf_[column]; }

  // A header of a later Outlook's 92 columns in another language names no
  // column the program knows: such an export is told from an Outlook 98
  // one by a contact line with an address type ("SMTP" or "EX") in the
  // later layout's "E-mail Type" column. Without one it is read by position.
  bool AwaitsContactLine() const { return awaitsContactLine_; }
  // Looks at one contact line while the layout awaits one; true once the
  // line has settled it as a later Outlook's.
  bool Settle(const std::string& contactLine);

 private:
  void MapColumn(int slot, int column);
  void MakeSlotsOfColumns();

  char separator_ = ',';
  bool byName_ = false;
  bool awaitsContactLine_ = false;
  std::array<int, kSlotCount> columnOf_{};
  std::vector<int> slotOf_;
};

// The separator of an export, from its header line: a comma, unless the
// header holds no comma outside quotes; then a tab if it holds one there,
// else a semicolon if it holds one there.
char SeparatorOf(const std::string& header);

// The texts of the header line's values, doubled quotes as one, without a
// UTF-8 mark before the first.
std::vector<std::string> HeaderNames(const std::string& header, char separator);
