// The stand-in as a local server, seen from a test: whether this process
// reaches it so, holding it between a program's sessions, its processes, and
// the program's window while one of its calls is out.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace crossprocess {

// True when this process reaches the stand-in as a local server: its view of
// the registry names LocalServer32 for the class and no InprocServer32.
bool LocalServerRegistered();

// Keeps the server program running between the sessions of the program under
// test by holding a session of its own, so that the server's "#n" fault
// counters run on across the program's runs as the DLL's do. (Wine's proxy
// of IClassFactory::LockServer answers E_NOTIMPL.) Its creation is the
// server's first factory.create. A server that is not running yet starts
// with this process's environment, which the program shares.
class ServerHold {
 public:
  ServerHold();
  ~ServerHold();  // lets go; the server ends once nothing else holds it
  ServerHold(const ServerHold&) = delete;
  ServerHold& operator=(const ServerHold&) = delete;
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_ = E_UNEXPECTED;
  bool comStarted_ = false;
  IUnknown* session_ = nullptr;
};

// The server processes the journal names by their "server" lines, in order.
std::vector<DWORD> ServerProcesses(const std::string& journal);
// Waits for a process to end; true when it has or is not there.
bool ProcessEnds(DWORD pid, DWORD timeoutMs);
// Ends a process at once, as a crash would.
void KillProcess(DWORD pid);

// Waits until the journal holds a line of that call ("GetIDsOfNames" or
// "Invoke") to that member; false when none comes in time.
bool WaitForJournalLine(const std::string& journal, const char* call, const char* member,
                        DWORD timeoutMs);
// The program's Convert button, for messages sent from here while one of
// its calls is out (e.g. WM_GETTEXT, or BM_CLICK to start a second run).
HWND ConvertButton(DWORD pid);

}  // namespace crossprocess
