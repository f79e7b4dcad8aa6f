// Every text Cardferry shows, exactly as the user sees it. A test names a
// text from here, so that a change to one is made once for every test.
#pragma once

#include <cstddef>
#include <string>

namespace usertext {

// The Convert button's caption: as the program starts, then through a run
// that reaches its end, in order.
constexpr char kConvertFile[] = "&Convert File";
constexpr char kRemoving[] = "Removing embedded CR/LF pairs, please wait.";
constexpr char kClosingTemp[] = "Closing temp file";
constexpr char kPreparing[] = "Preparing to import, please wait.";
constexpr char kOpeningTemp[] = "Opening temp file.";
constexpr char kPosting[] = "Converting to Postvane, please wait.";
constexpr char kDone[] = "&Convert";

// The application's title, also the task-bar text.
constexpr char kTitle[] = "Cardferry";

// Box captions: the program's error box, its warning at the end of a run,
// and the exception box, captioned with the application's title.
constexpr char kError[] = "Error";
constexpr char kWarning[] = "Warning";
constexpr const char* kException = kTitle;

// The error box's messages.
constexpr char kCannotOpenExport[] = "Unable to open import file.";
constexpr char kNoSession[] = "Unable to create OLE link to Postvane!";
constexpr char kNoLogin[] = "Unable to access Postvane!";
constexpr char kNoBook[] = "Unable to access or create address book!";
constexpr char kCannotCreateScratch[] = "Unable to create output file!";
constexpr char kCannotOpenScratch[] = "Unable to open file pvcnvt.cvt.";
constexpr char kCannotReadScratch[] = "Unable to read file pvcnvt.cvt.";

// The warnings at the end of a run: entries left without all their fields,
// and lines read out of place.
constexpr char kOneIncomplete[] =
    "1 entry was created without all its fields: the mail client refused a field.";
inline std::string Incomplete(unsigned entries) {
  return entries == 1 ? kOneIncomplete
                      : std::to_string(entries) +
                            " entries were created without all their fields: the mail client "
                            "refused a field.";
}
// Lines read as one contact, a quote out of place among them; lines with
// quotes out of place read as a spreadsheet reads them.
inline std::string ReadAsOne(unsigned long long first, unsigned long long last) {
  return "The export has an unmatched double quote: lines " + std::to_string(first) + " to " +
         std::to_string(last) + " were read as one contact.";
}
inline std::string ReadAsOneFromLine(unsigned long long first) {
  return "The export has an unmatched double quote: from line " + std::to_string(first) +
         " on, its lines were read as one contact.";
}
// A value too long to read again, which closed cleanly with a contact line
// inside it.
inline std::string MayBeOne(unsigned long long first, unsigned long long last) {
  return "Lines " + std::to_string(first) + " to " + std::to_string(last) +
         " may have been read as one contact.";
}
inline std::string OutOfPlace(unsigned long long line) {
  return "Line " + std::to_string(line) +
         " had quotes out of place; its values were read as a spreadsheet reads them.";
}

// Stray quotes read as ordinary characters: one line, or the first few
// lines listed as the warning lists them ("3, 5, 7 and 2 more").
inline std::string StrayQuote(unsigned long long line) {
  return "Line " + std::to_string(line) +
         " has a stray double quote; it was read as an ordinary character.";
}
inline std::string StrayQuotes(const std::string& listedLines) {
  return "Lines " + listedLines +
         " have a stray double quote; each was read as an ordinary character.";
}

// Contacts that held only an Exchange address: one line, or the first few
// lines listed as the warning lists them ("369, 401, 428 and 6 more").
inline std::string ExchangeOnly(unsigned long long line) {
  return "Line " + std::to_string(line) +
         " held only an Exchange address, which no mail client can send to: its entry has no "
         "e-mail address.";
}
inline std::string ExchangeOnly(const std::string& listedLines) {
  return "Lines " + listedLines +
         " held only an Exchange address, which no mail client can send to: their entries have "
         "no e-mail address.";
}

// The warnings of a run that read no contact: the export's columns were
// not recognised, or it has no contact lines.
constexpr char kColumnsNotRecognised[] =
    "The export held no contact Cardferry could read: its columns were not recognised as those "
    "of an Outlook contacts export. Nothing was posted.";
constexpr char kNoContactLines[] =
    "The export held no contact Cardferry could read: it has no contact lines. Nothing was "
    "posted.";

// Exception box texts: a call that answered no object where one was needed,
// and the system's text for E_FAIL under Wine.
constexpr char kNotAnObject[] = "Variant does not reference an automation object.";
constexpr char kCallFailed[] = "Call failed.";

// The fields set on every entry, by the names the mail client knows, in the
// order they are set.
constexpr std::size_t kFieldNameCount = 17;
constexpr const char* kFieldNames[kFieldNameCount] = {
    "Title",   "First Name",          "Last Name",    "Organization",          "Department",
    "Address", "City",                "State",        "ZIP Code",              "Country",
    "Office Phone Number", "Phone Number", "Fax Number", "Cellular Phone Number", "Employee ID",
    "Home Phone Number", "Mail Stop"};

}  // namespace usertext
