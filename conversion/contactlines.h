// What the import loop makes of the scratch file's lines: the header line
// tells the layout of the export, and which further lines hold a contact.
#pragma once
#include <cstddef>
#include <string>

#include "export/layout.h"

// Lines of this many bytes or fewer hold no contact, in an export read by
// position.
constexpr std::size_t kShortestContactLine = 20;

inline bool IsContactLine(const std::string& line) { return line.size() > kShortestContactLine; }

// Whether a line holds a contact. An export read by the names of its
// columns may have only a few, and short lines: there only a line holding
// no value at all is skipped.
bool IsContactLine(const std::string& line, const ExportLayout& layout);

// Whether the header line announces the optional "Directory Server" column,
// read into slot 55: an exact match anywhere in the line.
inline bool HasDirServerColumn(const std::string& header) {
  return header.find("Directory Server") != std::string::npos;
}

// Settles a layout that awaits a contact line (a later Outlook's export in
// another language, or Outlook 98's) from the contact lines of the scratch
// file at `scratchPath`, read ahead on their own until a line settles it. A
// failed read is left pending, and a layout that no line settles stays
// Outlook 98's.
void SettleLayout(const std::string& scratchPath, ExportLayout& layout);
