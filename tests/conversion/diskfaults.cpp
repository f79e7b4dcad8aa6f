/*
 * Makes chosen file opens and reads in this process fail by pointing the executable's kernel32
 * import table entries for CreateFileW, ReadFile and CloseHandle at local functions. The
 * DiskFaults constructor swaps the entries and keeps the real function pointers in the one
 * file-scope State, and the destructor swaps them back. The CreateFileW replacement records each
 * returned handle under the file's lower-cased last path part. The ReadFile replacement counts
 * reads per name and fails the chosen one, and CloseHandle forgets the handle. All rules and
 * counts live in that single State, so every instance shares them.
 */
#include "tests/conversion/diskfaults.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

using CreateFileWFn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                      HANDLE);
using ReadFileFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);

struct State {
  CreateFileWFn realCreate = nullptr;
  ReadFileFn realRead = nullptr;
  CloseHandleFn realClose = nullptr;
  std::string failOpen;  // opening this file for reading fails
  std::string failRead;  // the failRead-th read of this file fails
  // Counts start at 1, so a value of 0 or below never matches and no read fails.
  int failReadAt = 0;
  // Keyed by handle value, which Windows can reuse after a close; this is why CloseHandle erases
  // the entry.
  std::map<HANDLE, std::string> open;  // the files open now, by their names
  // Kept across openings and closes, so several handles to the same name add to one count.
  std::map<std::string, int> reads;    // reads so far, by file name
} state;

// Each char goes through unsigned char because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string NameOf(const wchar_t* path) {
  std::string p;
  // Characters at or above 128 become '?', so such a name only matches a rule with '?' in the same
  // places; a null path gives an empty name.
  for (const wchar_t* c = path; c && *c; ++c) p += *c < 128 ? static_cast<char>(*c) : '?';
  // The cut is at the last backslash, slash or colon: "C:\\Data\\Book.CSV" and "C:Book.CSV" both
  // give "book.csv".
  std::size_t cut = p.find_last_of("\\/:");
  return Lower(cut == std::string::npos ? p : p.substr(cut + 1));
}

HANDLE WINAPI FaultyCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                DWORD disposition, DWORD flags, HANDLE model) {
  std::string name = NameOf(path);
  // Only opens that read without writing fail, so opening the same file read-write still succeeds.
  if ((access & GENERIC_READ) && !(access & GENERIC_WRITE) && name == state.failOpen) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = state.realCreate(path, access, share, sa, disposition, flags, model);
  // Failed opens are not recorded, so their reads are never counted.
  if (h != INVALID_HANDLE_VALUE) state.open[h] = name;
  return h;
}

BOOL WINAPI FaultyReadFile(HANDLE h, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
  auto file = state.open.find(h);
  // Handles not opened through CreateFileW, such as inherited or console handles, pass through
  // uncounted.
  if (file != state.open.end()) {
    // The count rises before the check, so the failed read is included in what Reads reports.
    int n = ++state.reads[file->second];
    if (file->second == state.failRead && n == state.failReadAt) {
      // A caller may pass a null count, for example with overlapped reads.
      if (got) *got = 0;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
  }
  return state.realRead(h, buffer, size, got, overlapped);
}

BOOL WINAPI FaultyCloseHandle(HANDLE h) {
  // Erasing a handle that is not in the map does nothing.
  state.open.erase(h);
  return state.realClose(h);
}

// The entry of `function` of kernel32 in this program's import table.
void** ImportSlot(const char* function) {
  // GetModuleHandleA(nullptr) is the executable, so only its own imports are swapped; calls made
  // from DLLs reach kernel32 directly.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
  for (; dll->Name; ++dll) {
    if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "kernel32.dll") != 0) continue;
    // OriginalFirstThunk lists the imported names, and FirstThunk holds the bound addresses at the
    // same positions, so both are walked in step.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  // This is reached when the executable imports the function only by ordinal or not from kernel32
  // at all.
  throw std::runtime_error(std::string("no import of ") + function);
}

// Puts `replacement` into the entry of `function`; answers what was there.
void* Swap(const char* function, void* replacement) {
  void** slot = ImportSlot(function);
  DWORD was = 0;
  // The import table is usually read-only, so the page is made writable for the store and its old
  // protection is restored.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
  void* before = *slot;
  *slot = replacement;
  VirtualProtect(slot, sizeof *slot, was, &was);
  return before;
}

}  // namespace

DiskFaults::DiskFaults() {
  // This clears the rules and counts left by an earlier instance.
  state = State();
  state.realCreate = reinterpret_cast<CreateFileWFn>(
      Swap("CreateFileW", reinterpret_cast<void*>(FaultyCreateFileW)));
  state.realRead = reinterpret_cast<ReadFileFn>(Swap("ReadFile", reinterpret_cast<void*>(FaultyReadFile)));
  state.realClose =
      reinterpret_cast<CloseHandleFn>(Swap("CloseHandle", reinterpret_cast<void*>(FaultyCloseHandle)));
}

DiskFaults::~DiskFaults() {
  Swap("CreateFileW", reinterpret_cast<void*>(state.realCreate));
  Swap("ReadFile", reinterpret_cast<void*>(state.realRead));
  Swap("CloseHandle", reinterpret_cast<void*>(state.realClose));
}

void DiskFaults::FailOpenForReading(const std::string& name) { state.failOpen = Lower(name); }

// With FailRead("book.csv", 3), the third read of any handle to book.csv fails, even if the first
// two came from an earlier opening.
void DiskFaults::FailRead(const std::string& name, int nth) {
  state.failRead = Lower(name);
  state.failReadAt = nth;
}

int DiskFaults::Reads(const std::string& name) const {
  auto n = state.reads.find(Lower(name));
  return n == state.reads.end() ? 0 : n->second;
}
