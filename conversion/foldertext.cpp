#include "conversion/foldertext.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == ':'; }

}  // namespace

std::string FolderText(const std::string& path, LeadByteTest isLeadByte) {
  // Walk the path a character at a time, so that the second byte of a
  // double-byte character is never taken for a backslash or a colon.
  std::size_t folderEnd = 0;  // just after the last separator; 0 for none
  bool afterSeparator = false;  // that separator follows a colon or a backslash
  bool previousIsSeparator = false;
  for (std::size_t i = 0; i < path.size();) {
    if (isLeadByte && i + 1 < path.size() && isLeadByte(static_cast<unsigned char>(path[i]))) {
      i += 2;
      previousIsSeparator = false;
      continue;
    }
    bool separator = IsSeparator(path[i]);
    if (separator) {
      folderEnd = i + 1;
      afterSeparator = previousIsSeparator;
    }
    previousIsSeparator = separator;
    ++i;
  }
  // The backslash itself is dropped, except right after a drive colon or
  // another backslash, or as the path's first character.
  if (folderEnd > 1 && path[folderEnd - 1] == '\\' && !afterSeparator) --folderEnd;
  return path.substr(0, folderEnd);
}

std::string ScratchPath(const std::string& exportPath, LeadByteTest isLeadByte) {
  return FolderText(exportPath, isLeadByte) + "\\" + kScratchName;
}

std::string UnquotedPath(const std::string& typed) {
  if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"')
    return typed.substr(1, typed.size() - 2);
  return typed;
}
