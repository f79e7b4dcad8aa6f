/*
 * Gives the Windows tests a fresh temporary folder and whole-file reads and writes. Narrow paths
 * go through the standard streams, and UTF-16 paths go through the Win32 file calls. Each wide
 * path passes through LongForm first, so callers can pass long paths without adding the prefix
 * themselves.
 */
#include "tests/support/files.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string NewTempFolder(const std::string& name) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // The counter starts at the tick count modulo 100000 and rises by one each time that folder
  // already exists; any other failure to create it throws.
  for (unsigned n = GetTickCount() % 100000;; ++n) {
    std::string folder = std::string(base) + "cf_" + name + "_" + std::to_string(GetCurrentProcessId()) +
                         "_" + std::to_string(n);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + folder);
  }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write reflects both a failed open and a failed write, so this one
  // check covers both.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LongForm(const std::wstring& path) {
  return path.size() < 248 || path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a file");
  DWORD put = 0;
  // A write that puts fewer bytes than asked counts as a failure, and the handle is closed before
  // throwing.
  const bool written = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
                       put == bytes.size();
  CloseHandle(h);
  if (!written) throw std::runtime_error("cannot write a file");
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE h = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  return bytes;
}
