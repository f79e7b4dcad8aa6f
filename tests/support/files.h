// Files and folders for tests that run the Windows program: a fresh folder
// per test, whole files written and read back.
#pragma once
#include <string>

// A new empty folder under the system's temporary folder.
std::string NewTempFolder(const std::string& name);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
