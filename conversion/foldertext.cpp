#include "conversion/foldertext.h"

std::string FolderText(const std::string& path, LeadByteTest isLeadByte) {
  (void)isLeadByte;  // TODO
  return path;
}

std::string ScratchPath(const std::string& exportPath, LeadByteTest isLeadByte) {
  return FolderText(exportPath, isLeadByte) + "\\" + kScratchName;
}
