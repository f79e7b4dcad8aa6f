/*
 * Opens the call journal for appending, writes one whole line per call, and formats HRESULTs as
 * the journal shows them.
 */
#include "standin/journal.h"

#include <cstdio>

namespace standin {

std::shared_ptr<Journal> Journal::Open(const std::wstring& path) {
  // Append-only, so that lines of several processes never overwrite each other.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  // Plain new, since make_shared cannot reach the private constructor.
  return std::shared_ptr<Journal>(new Journal(file, path));
}

Journal::~Journal() { CloseHandle(file_); }

void Journal::Write(std::string line) {
  line += '\n';
  DWORD written = 0;
  // Each line goes out in a single append write, which keeps it whole among other processes'
  // lines; a failed write is ignored.
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::string HresultText(HRESULT hr) {
  char text[16];
  // For example 0x1F gives "0x0000001F"; 16 bytes hold "0x", eight digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace standin
