#include "platform/osfile.h"

#include <windows.h>

#include "platform/ioresult.h"

namespace platform::os {
namespace {

HANDLE ToWin(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle FromWin(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<Handle>(h);
}
int LastCode() {
  DWORD e = GetLastError();
  return e ? static_cast<int>(e) : kIODiskWrite;
}

}  // namespace

Handle OpenForReading(const char* path, int& error) {
  // Read access only: nothing is ever written to a file opened this way.
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) error = LastCode();
  return FromWin(h);
}

Handle CreateForWriting(const char* path, int& error) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) error = LastCode();
  return FromWin(h);
}

long Read(Handle h, void* buffer, std::size_t size, int& error) {
  DWORD got = 0;
  if (!ReadFile(ToWin(h), buffer, static_cast<DWORD>(size), &got, nullptr)) {
    error = LastCode();
    return -1;
  }
  return static_cast<long>(got);
}

bool WriteAll(Handle h, const void* data, std::size_t size, int& error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(ToWin(h), p, static_cast<DWORD>(size), &put, nullptr)) {
      error = LastCode();
      return false;
    }
    if (put == 0) {
      error = ERROR_DISK_FULL;
      return false;
    }
    p += put;
    size -= put;
  }
  return true;
}

bool Close(Handle h, int& error) {
  if (CloseHandle(ToWin(h))) return true;
  error = LastCode();
  return false;
}

bool SameFile(const char* a, const char* b) {
  auto identify = [](const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ok != FALSE;
  };
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identify(a, ia) || !identify(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace platform::os
