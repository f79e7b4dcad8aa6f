/*
 * Collects what a run lost and turns it into one report. The import loop calls Posted, Damaged and
 * NoInternetAddress as it reads; Report then reads these counts together with the copy pass's
 * stray quotes and joined lines. Damaged and NoInternetAddress share one forward-going
 * JoinedLineFinder, so calls in the file's line order keep each look-up cheap. Report gives each
 * kind of loss one sentence and puts a blank line between them.
 */
#include "conversion/lossreport.h"

namespace {

// How many of a kind of loss are named one by one; the rest are counted.
constexpr std::size_t kNamed = 3;

const char kOneStrayQuote[] = " has a stray double quote; it was read as an ordinary character.";
const char kStrayQuotes[] = " have a stray double quote; each was read as an ordinary character.";
const char kUnmatchedQuote[] = "The export has an unmatched double quote: ";
const char kReadAsOne[] = " were read as one contact.";
const char kToTheEnd[] = " on, its lines were read as one contact.";
const char kUnmatchedQuotes[] = "The export has unmatched double quotes: ";
const char kEachReadAsOne[] = " were each read as one contact.";
const char kMayBeOne[] = " may have been read as one contact.";
const char kMayEachBeOne[] = " may each have been read as one contact.";
const char kOutOfPlace[] = " had quotes out of place; ";
const char kExchangeOnly[] =
    " held only an Exchange address, which no mail client can send to: ";
const char kItsEntryHasNoAddress[] = "its entry has no e-mail address.";
const char kTheirEntriesHaveNoAddress[] = "their entries have no e-mail address.";
const char kOneIncompleteEntry[] =
    "1 entry was created without all its fields: the mail client refused a field.";
const char kIncompleteEntries[] =
    " entries were created without all their fields: the mail client refused a field.";
const char kColumnsNotRecognised[] =
    "The export held no contact Cardferry could read: its columns were not recognised as those "
    "of an Outlook contacts export. Nothing was posted.";
const char kNoContactLines[] =
    "The export held no contact Cardferry could read: it has no contact lines. Nothing was "
    "posted.";

std::string Number(std::uint64_t n) { return std::to_string(n); }

// "3", "3 and 5", "3, 5 and 7", "3, 5, 7 and 2 more".
std::string Listed(const std::vector<std::string>& named, std::uint64_t count) {
  std::string text;
  for (std::size_t i = 0; i < named.size(); ++i) {
    // ", " is used between items, and " and " only before the last named item when no items remain
    // uncounted: named {3, 5} with count 2 gives "3 and 5", and named {3, 5, 7} with count 5 gives
    // "3, 5, 7 and 2 more".
    if (i > 0) text += i + 1 == named.size() && count == named.size() ? " and " : ", ";
    text += named[i];
  }
  if (count > named.size()) text += " and " + Number(count - named.size()) + " more";
  return text;
}

void Add(std::string& report, const std::string& sentence) {
  // A blank line goes between sentences, and none goes before the first.
  if (!report.empty()) report += "\n\n";
  report += sentence;
}

// "Line 3" or "Lines 3, 5, 7 and 2 more", of the first few lines of
// `count`.
std::string LinesNamed(const std::vector<std::uint64_t>& named, std::uint64_t count) {
  std::vector<std::string> lines;
  for (std::uint64_t line : named) lines.push_back(Number(line));
  return (count == 1 ? "Line " : "Lines ") + Listed(lines, count);
}

}  // namespace

void RunLosses::Damaged(std::uint64_t scratchLine) {
  const JoinedLine* joined = exportLines_.Joined(scratchLine);
  // A joined line whose quotes were out of place is already told as lines read as one contact, so
  // it is neither named nor counted here.
  if (joined && joined->outOfPlace) return;
  // The export's line number is kept rather than the scratch file's, and only the first kNamed are
  // kept, while the count takes them all.
  if (damagedLines_.size() < kNamed) damagedLines_.push_back(exportLines_.ExportLine(scratchLine));
  ++damagedCount_;
}

void RunLosses::NoInternetAddress(std::uint64_t scratchLine) {
  if (exchangeLines_.size() < kNamed)
    exchangeLines_.push_back(exportLines_.ExportLine(scratchLine));
  ++exchangeCount_;
}

std::string RunLosses::Report() const {
  std::string report;
  if (copy_.strayQuotes > 0) {
    Add(report, LinesNamed(copy_.strayQuoteLines, copy_.strayQuotes) +
                    (copy_.strayQuotes == 1 ? kOneStrayQuote : kStrayQuotes));
  }
  // Lines read as one contact, and lines that may have been: a value that
  // closed cleanly, with a line inside it that read as a contact line.
  std::vector<std::string> spans, maybe;
  std::uint64_t spanCount = 0, maybeCount = 0;
  JoinedLine first{0, 0, 0, false};
  JoinedLines::Reader reader(joinedLines_);
  auto span = [](const JoinedLine& joined) {
    return Number(joined.firstLine) + " to " +
           (joined.lastLine ? Number(joined.lastLine) : std::string("the end"));
  };
  for (JoinedLine joined; reader.Next(joined);) {
    if (joined.outOfPlace) {
      // The first such line is kept to tell, when it is the only one, whether it runs to the end
      // of the export.
      if (spanCount == 0) first = joined;
      if (spans.size() < kNamed) spans.push_back("lines " + span(joined));
      ++spanCount;
    } else if (joined.mayHoldContacts) {
      if (maybe.size() < kNamed) maybe.push_back(span(joined));
      ++maybeCount;
    }
  }
  if (spanCount == 1 && first.lastLine == 0)
    Add(report, kUnmatchedQuote + ("from line " + Number(first.firstLine)) + kToTheEnd);
  else if (spanCount == 1)
    Add(report, kUnmatchedQuote + spans[0] + kReadAsOne);
  else if (spanCount > 1)
    Add(report, kUnmatchedQuotes + Listed(spans, spanCount) + kEachReadAsOne);
  // Lines that are out of place are left out of this count because of the else above, so no span
  // is told twice.
  if (maybeCount > 0)
    Add(report, "Lines " + Listed(maybe, maybeCount) +
                    (maybeCount == 1 ? kMayBeOne : kMayEachBeOne));
  if (damagedCount_ > 0) {
    Add(report, LinesNamed(damagedLines_, damagedCount_) + kOutOfPlace +
                    (damagedCount_ == 1 ? "its values were read as a spreadsheet reads them."
                                        : "their values were read as a spreadsheet reads them."));
  }
  if (exchangeCount_ > 0) {
    Add(report, LinesNamed(exchangeLines_, exchangeCount_) + kExchangeOnly +
                    (exchangeCount_ == 1 ? kItsEntryHasNoAddress : kTheirEntriesHaveNoAddress));
  }
  if (incompleteEntries_ == 1) Add(report, kOneIncompleteEntry);
  if (incompleteEntries_ > 1) Add(report, Number(incompleteEntries_) + kIncompleteEntries);
  // An unrecognised header leaves entries_ at 0, so the else keeps the no-contact-lines sentence
  // from following it.
  if (notRecognised_)
    Add(report, kColumnsNotRecognised);
  else if (entries_ == 0)
    Add(report, kNoContactLines);
  return report;
}
