// What the import loop makes of the scratch file's lines: the header line
// tells the layout of the export, and which further lines hold a contact.
#pragma once
#include <cstddef>
#include <string>

#include "conversion/copypass.h"
#include "export/layout.h"

// Lines of this many bytes or fewer hold no contact, in an export read by
// position.
constexpr std::size_t kShortestContactLine = 20;

inline bool LongerThanShortestContactLine(const std::string& line) {
  return line.size() > kShortestContactLine;
}

// Whether a line holds a contact. An export read by position: one longer
// than the shortest contact line. One read by the names of its columns may
// have only a few, and short lines: there only a line holding no value but
// blanks is skipped.
bool IsContactLine(const std::string& line, const ExportLayout& layout);

// Whether the header line announces the optional "Directory Server" column,
// read into slot 55: an exact match anywhere in the line.
inline bool HasDirServerColumn(const std::string& header) {
  return header.find("Directory Server") != std::string::npos;
}

// Whether the export's texts are UTF-8: its header line begins with the
// UTF-8 mark, or the copy pass found the export to be UTF-8 without one.
// Else they are in the ANSI code page.
bool IsUtf8Text(const std::string& header, const CopyPassResult& copy);

// The layout the header line tells. The names are matched in UTF-8: a
// header in the ANSI code page is turned into UTF-8 first.
ExportLayout LayoutOfHeader(const std::string& header, bool utf8Text);

