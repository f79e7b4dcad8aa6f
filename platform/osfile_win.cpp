#include "platform/osfile.h"

#include <windows.h>

#include "platform/devicename.h"
#include "platform/ioresult.h"
#include "platform/widetext.h"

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

// What is refused is refused as a file that may not be opened.
constexpr int kNotADiskFile = ERROR_ACCESS_DENIED;

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.compare(0, wcslen(start), start) == 0;
}

// The path as the system resolves it against the current folder. The file
// calls take a path in the system's own form ("\??\C:\dir\x.csv") as it
// stands, where the resolver would take it for a folder of the current
// drive: it is kept.
std::wstring FullPathW(const std::wstring& path) {
  if (StartsWith(path, L"\\??\\")) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n == 0) return std::wstring();
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

// The path in UTF-16, or an error: a name that is not UTF-8 (or holds a NUL)
// is a bad name, and one longer than any path Windows takes is refused
// rather than cut short.
bool WidePath(const std::string& path, std::wstring& wide, int& error) {
  if (path.find('\0') != std::string::npos || !Utf8ToWide(path, wide)) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  if (wide.size() > kMaxPath) {
    error = kIONameTooLong;
    return false;
  }
  return true;
}

// The path as the file calls are given it. One longer than the classic 259
// characters goes in the long-path form: "\\?\" before its full path
// ("\\?\UNC\" for a share), which the system takes as it stands, so it
// is resolved first. A path already in that form is kept, less any doubled
// backslash, which the form would take for an empty name.
std::wstring OpenablePath(const std::wstring& wide) {
  constexpr std::size_t kClassicMaxPath = MAX_PATH - 1;
  if (StartsWith(wide, L"\\\\?\\")) {
    std::wstring kept = wide.substr(0, 4);
    for (std::size_t i = 4; i < wide.size(); ++i) {
      if (wide[i] != L'\\' || kept.back() != L'\\') kept += wide[i];
    }
    return kept;
  }
  if (StartsWith(wide, L"\\??\\")) return wide;
  std::wstring full = FullPathW(wide);
  if (full.size() <= kClassicMaxPath) return wide;
  // "//?/C:/dir" resolves to the long-path form itself.
  if (StartsWith(full, L"\\\\?\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Whether the path names a device by its spelling, as given or as the system
// resolves it (Wine resolves "aux.csv" to "\\.\aux").
bool NamesDeviceAnyway(const std::string& path, const std::wstring& wide) {
  return NamesDevice(path) || NamesDevice(WideToUtf8(FullPathW(wide)));
}

// Opens a disk file and nothing else: a device by its name is never opened,
// nor a folder, and a handle to anything but a disk file is closed again.
Handle OpenDiskFile(const std::string& path, DWORD access, DWORD disposition, int& error) {
  std::wstring wide;
  if (!WidePath(path, wide, error)) return kNoHandle;
  if (NamesDeviceAnyway(path, wide)) {
    error = kNotADiskFile;
    return kNoHandle;
  }
  const std::wstring openable = OpenablePath(wide);
  DWORD attributes = GetFileAttributesW(openable.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    error = kNotADiskFile;
    return kNoHandle;
  }
  HANDLE h = CreateFileW(openable.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = LastCode();
    return kNoHandle;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    error = kNotADiskFile;
    return kNoHandle;
  }
  return FromWin(h);
}

}  // namespace

// Read access only: nothing is ever written to a file opened this way.
Handle OpenForReading(const std::string& path, int& error) {
  return OpenDiskFile(path, GENERIC_READ, OPEN_EXISTING, error);
}

Handle CreateForWriting(const std::string& path, int& error) {
  return OpenDiskFile(path, GENERIC_WRITE, CREATE_ALWAYS, error);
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

bool SeekToStart(Handle h, int& error) {
  LARGE_INTEGER start{};
  if (SetFilePointerEx(ToWin(h), start, nullptr, FILE_BEGIN)) return true;
  error = LastCode();
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    std::wstring wide;
    int error = 0;
    if (!WidePath(path, wide, error) || NamesDeviceAnyway(path, wide)) return false;
    HANDLE h = CreateFileW(OpenablePath(wide).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ok != FALSE;
  };
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!identify(a, ia) || !identify(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string FullPath(const std::string& path) {
  std::wstring wide;
  if (path.empty() || path.find('\0') != std::string::npos || !Utf8ToWide(path, wide)) {
    return std::string();
  }
  return WideToUtf8(FullPathW(wide));
}

}  // namespace platform::os
