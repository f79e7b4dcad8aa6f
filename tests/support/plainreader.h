// A plain reader of exports, written from the reading rules alone, against
// which the tests and the fuzzer check the program's own reading. It shares
// none of the program's code: only the standard library.
//
// The quote rule: a quote opens a value only as its first character; inside
// a quoted value two quotes stand for one; a quoted value takes in line
// breaks until its closing quote, which a separator or the line's end
// follows. An export is sound when every quote is one of those three, no
// line holds more values than the header, and no quoted value is open where
// the text ends. Only a sound export is read as the file says; of any other
// the reader tells no more than that it is not sound.
//
// What the program does besides, and this reader with it:
// - a UTF-8 mark (EF BB BF) at the start is no part of the text, and the
//   first Ctrl-Z (byte 26) ends the text;
// - CR, LF and CR LF each end a line;
// - the header is exactly one line, ended by its first CR or LF whatever
//   its quotes, and gives the separator: a comma where it holds one outside
//   its quoted names, else a tab, else a semicolon, else a comma;
// - the line breaks inside a quoted value are dropped: the value holds its
//   text without them, and the scratch file one line per contact;
// - a header of 75 to 87 columns is Outlook 98's, whose columns are found by
//   their positions, and there a line of 20 bytes or fewer holds no contact;
//   in every other export the columns are found by their names, a line
//   whose values hold nothing but spaces and tabs holds no contact, and a
//   bare (unquoted) value loses the spaces at its ends.
// The header is taken to name the program's columns, in Outlook 98's places
// where it has 75 to 87 of them; which of the values are posted is the
// caller's to say: only those of the columns the program reads. An export
// in UTF-16, which the program first writes as UTF-8, is not read here.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plainreader {

// One line after the header: its bytes as the scratch file holds them (the
// line breaks inside its quoted values dropped, its line end not included),
// and its values, quotes undone, spaces kept.
struct Line {
  std::string text;
  std::vector<std::string> values;
};

struct Reading {
  bool sound = true;
  char separator = ',';
  bool byPosition = false;
  std::vector<std::string> header;  // the names, spaces at both ends trimmed
  std::vector<Line> lines;          // every line after the header
  // The contacts: the lines that hold one, each value as the program takes
  // it (a bare value read by names trimmed of spaces).
  std::vector<std::vector<std::string>> records;
  // The text, from the header on, less the line breaks inside quoted values.
  std::string joined;
};

namespace detail {

inline bool LineBreak(char c) { return c == '\r' || c == '\n'; }

inline std::string TrimmedOfSpaces(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

// Reads the line at `i` of `text` by the quote rule, up to its line end: its
// values into `values` (with whether each was quoted), its bytes less the
// dropped line breaks onto `joined`. A quoted value takes in line breaks
// only `acrossLines`. Answers where the line end is.
inline std::size_t ReadLine(const std::string& text, std::size_t i, char separator,
                            bool acrossLines, std::vector<std::string>& values,
                            std::vector<bool>& quoted, std::string& joined, bool& sound) {
  const std::size_t size = text.size();
  auto take = [&](std::string& value) {
    value += text[i];
    joined += text[i++];
  };
  if (i == size || LineBreak(text[i])) return i;  // an empty line has no values
  for (;;) {
    std::string value;
    const bool opens = text[i] == '"';
    if (opens) {
      joined += text[i++];
      for (;;) {
        if (i == size) {  // still open where the text ends
          sound = false;
          break;
        }
        if (LineBreak(text[i])) {
          if (!acrossLines) {  // still open where the header ends
            sound = false;
            break;
          }
          ++i;  // dropped
        } else if (text[i] != '"') {
          take(value);
        } else if (i + 1 < size && text[i + 1] == '"') {
          joined += text[i++];
          take(value);
        } else {
          joined += text[i++];  // the closing quote
          break;
        }
      }
      if (i < size && text[i] != separator && !LineBreak(text[i])) sound = false;
    }
    // A bare value; after a closing quote, text that should not be there.
    while (i < size && text[i] != separator && !LineBreak(text[i])) {
      if (text[i] == '"') sound = false;
      take(value);
    }
    values.push_back(value);
    quoted.push_back(opens);
    if (i == size || text[i] != separator) return i;
    joined += text[i++];
  }
}

// Takes the line end at `i` (CR LF, CR or LF, or none at the text's end)
// onto `joined`; answers where the next line begins.
inline std::size_t LineEnd(const std::string& text, std::size_t i, std::string& joined) {
  if (i < text.size() && text[i] == '\r') {
    joined += text[i++];
    if (i < text.size() && text[i] == '\n') joined += text[i++];
  } else if (i < text.size() && text[i] == '\n') {
    joined += text[i++];
  }
  return i;
}

}  // namespace detail

inline Reading Read(const std::string& bytes) {
  Reading r;
  std::string text = bytes;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  text = text.substr(0, text.find('\x1a'));

  // The header's separator, looked for outside its quoted names (after an
  // even count of quotes).
  const std::size_t headerEnd = text.find_first_of("\r\n");
  const std::string headerLine = text.substr(0, headerEnd);
  bool comma = false, tab = false, semicolon = false, inQuotes = false;
  for (char c : headerLine) {
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    comma |= c == ',';
    tab |= c == '\t';
    semicolon |= c == ';';
  }
  r.separator = comma ? ',' : tab ? '\t' : semicolon ? ';' : ',';

  std::vector<bool> quoted;
  std::size_t i = detail::ReadLine(text, 0, r.separator, false, r.header, quoted, r.joined, r.sound);
  i = detail::LineEnd(text, i, r.joined);
  for (std::string& name : r.header) name = detail::TrimmedOfSpaces(name);
  r.byPosition = r.header.size() >= 75 && r.header.size() <= 87;

  while (i < text.size()) {
    Line line;
    quoted.clear();
    const std::size_t from = r.joined.size();
    i = detail::ReadLine(text, i, r.separator, true, line.values, quoted, r.joined, r.sound);
    line.text = r.joined.substr(from);
    i = detail::LineEnd(text, i, r.joined);
    if (line.values.size() > r.header.size()) r.sound = false;

    std::vector<std::string> record = line.values;
    bool anyText = false;
    for (std::size_t k = 0; k < record.size(); ++k) {
      if (!r.byPosition && !quoted[k]) record[k] = detail::TrimmedOfSpaces(record[k]);
      anyText |= record[k].find_first_not_of(" \t") != std::string::npos;
    }
    if (r.byPosition ? line.text.size() > 20 : anyText) r.records.push_back(record);
    r.lines.push_back(std::move(line));
  }
  return r;
}

}  // namespace plainreader
