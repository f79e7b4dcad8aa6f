// The folder part of a path, and the scratch file's path formed from it.
#pragma once
#include <string>

// Tells whether a byte is the first byte of a double-byte character in the
// ANSI code page; null for a single-byte code page.
using LeadByteTest = bool (*)(unsigned char);

// Everything before the last backslash or colon; that backslash is dropped
// unless it follows a drive colon or another backslash.
std::string FolderText(const std::string& path, LeadByteTest isLeadByte = nullptr);

constexpr char kScratchName[] = "pvcnvt.cvt";

// The path typed into the file name box, less one pair of double quotes
// around it (as Explorer's "Copy as path" gives it).
std::string UnquotedPath(const std::string& typed);

// The folder text followed by "\pvcnvt.cvt", the backslash always added.
std::string ScratchPath(const std::string& exportPath, LeadByteTest isLeadByte = nullptr);
