// What the import loop makes of the scratch file's lines: the header line
// tells whether the optional column is there, and only lines longer than 20
// bytes hold a contact.
#pragma once
#include <cstddef>
#include <string>

// Lines of this many bytes or fewer hold no contact.
constexpr std::size_t kShortestContactLine = 20;

inline bool IsContactLine(const std::string& line) { return line.size() > kShortestContactLine; }

// Whether the header line announces the optional "Directory Server" column,
// read into slot 55: an exact match anywhere in the line.
inline bool HasDirServerColumn(const std::string& header) {
  return header.find("Directory Server") != std::string::npos;
}
