// Files and folders for tests that run the Windows program: a fresh folder
// per test, whole files written and read back.
#pragma once
#include <string>

// A new empty folder under the system's temporary folder.
std::string NewTempFolder(const std::string& name);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

// Paths in UTF-16 and of any length: one over 259 characters is reached
// through the long-path form. Reading a file that cannot be opened gives
// "<missing>".
std::wstring LongForm(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
