#include "tests/crossprocess/localserver.h"

#include <ole2.h>

#include <exception>

#include "standin/standin_api.h"
#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/window/program.h"

namespace crossprocess {
namespace {

bool KeyExists(const std::wstring& key) {
  HKEY handle;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

// Read while the server may still be writing: a line cut short reads as none.
std::vector<Json> JournalLines(const std::string& journal) {
  try {
    return FileExists(journal) ? ReadJsonLines(journal) : std::vector<Json>();
  } catch (const std::exception&) {
    return std::vector<Json>();
  }
}

}  // namespace

bool LocalServerRegistered() {
  const std::wstring key = std::wstring(L"CLSID\\") + STANDIN_CLSID_TEXT;
  return KeyExists(key + L"\\LocalServer32") && !KeyExists(key + L"\\InprocServer32");
}

ServerHold::ServerHold() {
  comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  CLSID clsid;
  hr_ = CLSIDFromProgID(STANDIN_PROGID, &clsid);
  if (SUCCEEDED(hr_))
    hr_ = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                           reinterpret_cast<void**>(&session_));
}

ServerHold::~ServerHold() {
  if (session_) session_->Release();
  if (comStarted_) CoUninitialize();
}

std::vector<DWORD> ServerProcesses(const std::string& journal) {
  std::vector<DWORD> pids;
  for (const Json& line : JournalLines(journal))
    if (line["event"].text == "server") pids.push_back(static_cast<DWORD>(line["pid"].Int()));
  return pids;
}

bool ProcessEnds(DWORD pid, DWORD timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;
  bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

void KillProcess(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) return;
  TerminateProcess(process, 9);
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
}

bool WaitForJournalLine(const std::string& journal, const char* call, const char* member,
                        DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    for (const Json& line : JournalLines(journal))
      if (line["call"].text == call && line["member"].text == member) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
}

// The form's second child in creation order, as the program makes them.
HWND ConvertButton(DWORD pid) {
  HWND form = windowtest::FindProcessWindow(pid, "TForm1");
  HWND first = form ? GetWindow(form, GW_CHILD) : nullptr;
  return first ? GetWindow(first, GW_HWNDNEXT) : nullptr;
}

}  // namespace crossprocess
