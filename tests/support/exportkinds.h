// The exports users hold, made to measure: Outlook 98's own, a later
// Outlook's, a spreadsheet's re-save, the tab-separated export, the export
// wizard's own columns, LF line ends; each with the entries it must become.
// Portable: the native reading tests and the Windows window tests share it.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A contact by the English names of Outlook 98's columns.
using Contact = std::map<std::string, std::string>;

// The columns of Outlook 98's export as the program's own fixtures have them
// (76 with "Directory Server", else 75, with address type columns)
// and of a later Outlook's (92; "Business Country/Region" from Outlook 2007,
// "Business Country" before).
std::vector<std::string> Outlook98Columns(bool withDirectoryServer = true);
// Outlook 98's and 2000's columns as Outlook writes them: 87 (86 without
// "Directory Server"), the e-mail block without type columns.
std::vector<std::string> Outlook2000Columns(bool withDirectoryServer = true);
std::vector<std::string> LaterOutlookColumns(bool countryRegion = true);
// A later Outlook's 92 columns as German, Russian and Chinese Outlooks name
// them, in their order (UTF-8); EnglishNamesOf gives the English name of
// each column the program reads, the e-mail block included, and an empty one
// for the others.
std::vector<std::string> GermanLaterOutlookColumns();
std::vector<std::string> RussianLaterOutlookColumns();
std::vector<std::string> ChineseLaterOutlookColumns();
std::vector<std::string> EnglishNamesOf(const std::vector<std::string>& header);
// A later Outlook's export in a language no table has: the first 48 columns
// in the English order, the rest in another, and names the program does not
// know (NoTablesLaterOutlookHeader).
constexpr std::size_t kLaterOutlookColumnCount = 92;
std::vector<std::string> NoTablesLaterOutlookColumns();
std::vector<std::string> NoTablesLaterOutlookHeader();

struct ExportShape {
  std::vector<std::string> columns;  // where the values go, by English name
  // The header's texts, in UTF-8; the columns' names if empty.
  std::vector<std::string> header;
  char separator = ',';
  // Outlook quotes every value; a later Outlook leaves empty ones bare;
  // spreadsheets quote only a value holding the separator, a quote or a
  // line break.
  enum class Quotes { kAll, kAllButEmpty, kWhereNeeded } quotes = Quotes::kAll;
  std::string lineEnd = "\r\n";
  // A later Outlook writes "SMTP" in "E-mail Type" beside each address
  // (and in "E-mail 2 Type" and "E-mail 3 Type"), where the contact names
  // no other type.
  bool addressTypes = false;
  // Saved as UTF-8 without a mark; else in code page 1252, as the contacts'
  // texts are.
  bool utf8 = false;
  // Columns the export holds that the program cannot find: their values are
  // written but no entry gets them.
  std::vector<std::string> unfound;
};

// Outlook 98's name of a later Outlook's column: "Business Country" for
// "Business Country/Region".
std::string Outlook98Name(std::string column);

// A value in double quotes, each quote in it doubled, as Outlook writes
// every value.
std::string Quoted(const std::string& value);

// The export's bytes: the header line, then one line per contact.
std::string MakeExport(const ExportShape& shape, const std::vector<Contact>& contacts);

struct ExportKind {
  const char* name;
  ExportShape shape;
};
// One row per kind of export users hold.
std::vector<ExportKind> ExportKinds();

// Three contacts with every column the program reads: commas, a doubled
// quote and a line break inside values, accented letters (code page 1252),
// an empty middle name, a contact without an address.
std::vector<Contact> SampleContacts();

// What an entry of the contact must hold, from an export of that shape: its
// display name, its e-mail address, and the value of each named field, in
// the order of the program's field table; empty where the export has no
// column for it. The texts are in the export's own encoding.
struct ExpectedEntry {
  std::string display;
  std::string email;
  std::vector<std::pair<std::string, std::string>> fields;
};
ExpectedEntry EntryOf(const Contact& contact, const ExportShape& shape);
