#include "tests/support/exportkinds.h"

#include <iterator>

#include "tests/support/usertexts.h"

namespace {

const char* const kOutlook98[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Home Street", "Home Street 2",
    "Home Street 3", "Home City", "Home State", "Home Postal Code", "Home Country", "Other Street",
    "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country", "Assistant's Phone", "Business Fax", "Business Phone", "Business Phone 2",
    "Callback", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN",
    "Mobile Phone", "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone",
    "TTY/TDD Phone", "Telex", "Account", "Anniversary", "Assistant's Name", "Billing Information",
    "Birthday", "Categories", "Children", "Directory Server", "E-mail Address", "E-mail Type",
    "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type", "E-mail 2 Display Name",
    "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name", "Gender", "Government ID Number",
    "Hobby", "Initials", "Internet Free Busy", "Keywords", "Language", "Location",
    "Office Location", "Organizational ID Number", "Profession"};

// Outlook 2007 on; Outlook 2000 to 2003 write "Country" for "Country/Region".
const char* const kLaterOutlook[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country/Region", "Home Street",
    "Home Street 2", "Home Street 3", "Home City", "Home State", "Home Postal Code",
    "Home Country/Region", "Other Street", "Other Street 2", "Other Street 3", "Other City",
    "Other State", "Other Postal Code", "Other Country/Region", "Assistant's Phone",
    "Business Fax", "Business Phone", "Business Phone 2", "Callback", "Car Phone",
    "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN", "Mobile Phone",
    "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone", "TTY/TDD Phone", "Telex",
    "Account", "Anniversary", "Assistant's Name", "Billing Information", "Birthday",
    "Business Address PO Box", "Categories", "Children", "Directory Server", "E-mail Address",
    "E-mail Type", "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type",
    "E-mail 2 Display Name", "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name",
    "Gender", "Government ID Number", "Hobby", "Home Address PO Box", "Initials",
    "Internet Free Busy", "Keywords", "Language", "Location", "Manager's Name", "Mileage", "Notes",
    "Office Location", "Organizational ID Number", "Other Address PO Box", "Priority", "Private",
    "Profession", "Referred By", "Sensitivity", "Spouse", "User 1", "User 2", "User 3", "User 4",
    "Web Page"};

// The same columns as a German Outlook names them (code page 1252).
const char* const kGermanLaterOutlook[] = {
    "Anrede", "Vorname", "Weitere Vornamen", "Nachname", "Namenszusatz", "Firma", "Abteilung",
    "Position", "Stra\xDF" "e gesch\xE4" "ftlich", "Stra\xDF" "e gesch\xE4" "ftlich 2",
    "Stra\xDF" "e gesch\xE4" "ftlich 3", "Ort gesch\xE4" "ftlich", "Region gesch\xE4" "ftlich",
    "Postleitzahl gesch\xE4" "ftlich", "Land/Region gesch\xE4" "ftlich", "Stra\xDF" "e privat",
    "Stra\xDF" "e privat 2", "Stra\xDF" "e privat 3", "Ort privat", "Bundesland/Kanton privat",
    "Postleitzahl privat", "Land/Region privat", "Weitere Stra\xDF" "e", "Weitere Stra\xDF" "e 2",
    "Weitere Stra\xDF" "e 3", "Weiterer Ort", "Weiteres/r Bundesland/Kanton",
    "Weitere Postleitzahl", "Weiteres/e Land/Region", "Telefon Assistent", "Fax gesch\xE4" "ftlich",
    "Telefon gesch\xE4" "ftlich", "Telefon gesch\xE4" "ftlich 2", "R\xFC" "ckmeldung",
    "Autotelefon", "Telefon Firma", "Fax privat", "Telefon privat", "Telefon privat 2",
    "ISDN-Telefon", "Mobiltelefon", "Weiteres Fax", "Weiteres Telefon", "Funkrufempf\xE4" "nger",
    "Haupttelefon", "Mobiltelefon 2", "Telefon f\xFC" "r H\xF6" "rbehinderte", "Telexnummer",
    "Konto", "Jahrestag", "Name Assistent", "Abrechnungsinformation", "Geburtstag",
    "Postfach gesch\xE4" "ftlich", "Kategorien", "Kinder", "Verzeichnisserver", "E-Mail-Adresse",
    "E-Mail-Typ", "E-Mail: Angezeigter Name", "E-Mail 2: Adresse", "E-Mail 2: Typ",
    "E-Mail 2: Angezeigter Name", "E-Mail 3: Adresse", "E-Mail 3: Typ",
    "E-Mail 3: Angezeigter Name", "Geschlecht", "Regierungs-Nr.", "Hobbys", "Postfach privat",
    "Initialen", "Internet-Frei/Gebucht", "Stichw\xF6rter", "Sprache", "Lage",
    "Name des Vorgesetzten", "Reisekilometer", "Notizen", "B\xFC" "ro", "Org.-Nr.",
    "Weiteres Postfach", "Priorit\xE4t", "Privat", "Beruf", "Empfohlen von", "Vertraulichkeit",
    "Partner", "Benutzer 1", "Benutzer 2", "Benutzer 3", "Benutzer 4", "Webseite"};

// The column each of the program's named fields is taken from, in the order
// of usertext::kFieldNames.
const char* const kFieldColumns[usertext::kFieldNameCount] = {
    "Job Title",       "First Name",      "Last Name",                "Company",
    "Department",      "Business Street", "Business City",            "Business State",
    "Business Postal Code",               "Business Country",         "Business Phone",
    "Business Phone",  "Business Fax",    "Mobile Phone",             "Organizational ID Number",
    "Home Phone",      "Office Location"};

const char kDisplay[] = "(display)";  // the expected display name, in no column

// Outlook 98's name of a later Outlook's column: "Business Country" for
// "Business Country/Region".
std::string Outlook98Name(std::string column) {
  const std::string region = "/Region";
  if (column.size() > region.size() &&
      column.compare(column.size() - region.size(), region.size(), region) == 0)
    column.erase(column.size() - region.size());
  return column;
}

std::string ValueOf(const Contact& contact, const std::string& column) {
  auto it = contact.find(Outlook98Name(column));
  return it == contact.end() ? "" : it->second;
}

std::string Written(const std::string& value, const ExportShape& shape) {
  switch (shape.quotes) {
    case ExportShape::Quotes::kAll:
      return Quoted(value);
    case ExportShape::Quotes::kAllButEmpty:
      return value.empty() ? value : Quoted(value);
    case ExportShape::Quotes::kWhereNeeded:
      break;
  }
  const bool needed = value.find_first_of(std::string("\"\r\n") + shape.separator) !=
                      std::string::npos;
  return needed ? Quoted(value) : value;
}

std::string Line(const std::vector<std::string>& values, const ExportShape& shape) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += shape.separator;
    line += Written(values[i], shape);
  }
  return line;
}

std::vector<std::string> Names(const char* const* begin, const char* const* end) {
  return std::vector<std::string>(begin, end);
}

}  // namespace

std::vector<std::string> Outlook98Columns(bool withDirectoryServer) {
  std::vector<std::string> columns = Names(std::begin(kOutlook98), std::end(kOutlook98));
  if (!withDirectoryServer) columns.erase(columns.begin() + 55);
  return columns;
}

std::vector<std::string> LaterOutlookColumns(bool countryRegion) {
  std::vector<std::string> columns = Names(std::begin(kLaterOutlook), std::end(kLaterOutlook));
  if (!countryRegion)
    for (std::string& c : columns) c = Outlook98Name(c);
  return columns;
}

std::vector<std::string> GermanLaterOutlookColumns() {
  return Names(std::begin(kGermanLaterOutlook), std::end(kGermanLaterOutlook));
}

std::string MakeExport(const ExportShape& shape, const std::vector<Contact>& contacts) {
  std::string bytes = Line(shape.header.empty() ? shape.columns : shape.header, shape) +
                      shape.lineEnd;
  for (const Contact& contact : contacts) {
    std::vector<std::string> values;
    for (const std::string& column : shape.columns) {
      std::string value = ValueOf(contact, column);
      if (column == "E-mail Type" && shape.addressTypes && !ValueOf(contact, "E-mail Address").empty())
        value = "SMTP";
      values.push_back(value);
    }
    bytes += Line(values, shape) + shape.lineEnd;
  }
  return bytes;
}

std::vector<ExportKind> ExportKinds() {
  using Q = ExportShape::Quotes;
  std::vector<ExportKind> kinds;
  kinds.push_back({"Outlook 98", {Outlook98Columns(), {}, ',', Q::kAll, "\r\n", false}});
  kinds.push_back({"Outlook 98 without the directory server column",
                   {Outlook98Columns(false), {}, ',', Q::kAll, "\r\n", false}});
  kinds.push_back({"a later Outlook", {LaterOutlookColumns(), {}, ',', Q::kAllButEmpty, "\r\n", true}});
  kinds.push_back({"Outlook 2000 to 2003",
                   {LaterOutlookColumns(false), {}, ',', Q::kAllButEmpty, "\r\n", true}});
  kinds.push_back({"a later Outlook in German",
                   {LaterOutlookColumns(), GermanLaterOutlookColumns(), ',', Q::kAllButEmpty,
                    "\r\n", true}});
  kinds.push_back({"Outlook 98 saved again by a spreadsheet",
                   {Outlook98Columns(), {}, ',', Q::kWhereNeeded, "\r\n", false}});
  kinds.push_back({"the same saved with semicolons",
                   {Outlook98Columns(), {}, ';', Q::kWhereNeeded, "\r\n", false}});
  kinds.push_back({"Outlook's tab-separated export",
                   {Outlook98Columns(), {}, '\t', Q::kAll, "\r\n", false}});
  kinds.push_back({"a later Outlook's tab-separated export",
                   {LaterOutlookColumns(), {}, '\t', Q::kAllButEmpty, "\r\n", true}});
  kinds.push_back({"the export wizard's own columns",
                   {{"E-mail Address", "Last Name", "First Name", "Company", "Business Phone",
                     "Job Title", "Title", "Mobile Phone", "Office Location", "Middle Name",
                     "Business Country", "Suffix"},
                    {}, ',', Q::kAll, "\r\n", false}});
  kinds.push_back({"Outlook 98 with LF line ends",
                   {Outlook98Columns(), {}, ',', Q::kAll, "\n", false}});
  kinds.push_back({"a spreadsheet's re-save with LF line ends",
                   {Outlook98Columns(false), {}, ',', Q::kWhereNeeded, "\n", false}});
  return kinds;
}

std::vector<Contact> SampleContacts() {
  return {
      {{kDisplay, "Dr. Ann B. Lee Jr."},
       {"Title", "Dr."}, {"First Name", "Ann"}, {"Middle Name", "B."}, {"Last Name", "Lee"},
       {"Suffix", "Jr."}, {"Company", "The \"Best\" Co, Ltd"}, {"Department", "R\xE9seau"},
       {"Job Title", "Chef"}, {"Business Street", "1, Main Road\r\nSuite 4"},
       {"Business City", "Z\xFCrich"}, {"Business State", "ZH"},
       {"Business Postal Code", "8001"}, {"Business Country", "Switzerland"},
       {"Business Fax", "555-0101"}, {"Business Phone", "555-0102"}, {"Home Phone", "555-0103"},
       {"Mobile Phone", "555-0104"}, {"E-mail Address", "ann@example.com"},
       {"Office Location", "MS 12"}, {"Organizational ID Number", "E-7"},
       {"Home City", "Basel"}, {"Categories", "Friends"}, {"Notes", "met in Z\xFCrich"}},
      {{kDisplay, " Bob Smith"},
       {"First Name", "Bob"}, {"Last Name", "Smith"}, {"E-mail Address", "bob@example.com"},
       {"Business Phone", "555-0200"}, {"Office Location", "B2"}},
      {{kDisplay, "Ms. Cy Young"},
       {"Title", "Ms."}, {"First Name", "Cy"}, {"Last Name", "Young"},
       {"Job Title", "Buyer; East"}, {"Company", "Young\tand Sons"},
       {"Business Country", "Canada"}, {"Organizational ID Number", "42"},
       {"E-mail Address", "cy@example.com"}},
  };
}

ExpectedEntry EntryOf(const Contact& contact, const ExportShape& shape) {
  Contact exported;  // what the export holds of the contact
  for (const std::string& column : shape.columns) {
    std::string value = ValueOf(contact, column);
    if (!value.empty()) exported[Outlook98Name(column)] = value;
  }
  ExpectedEntry entry;
  entry.display = ValueOf(contact, kDisplay);
  entry.email = ValueOf(exported, "E-mail Address");
  for (std::size_t i = 0; i < usertext::kFieldNameCount; ++i) {
    std::string value = ValueOf(exported, kFieldColumns[i]);
    // The copy pass drops the line breaks inside a value.
    std::string kept;
    for (char c : value)
      if (c != '\r' && c != '\n') kept += c;
    entry.fields.emplace_back(usertext::kFieldNames[i], kept);
  }
  return entry;
}

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
