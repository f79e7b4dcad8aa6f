/*
 * Builds each session's Context from the environment. Sessions in the process share one journal
 * and one set of fault rules, held under gMutex. The journal is reopened only when its path
 * changes, and the rules are reparsed only when their text changes. A create rule can still fail
 * the session after everything is read, and JournalDetach writes the last line at detach.
 */
#include "standin/context.h"

#include <mutex>

#include "standin/environment.h"
#include "standin/json.h"

namespace standin {
namespace {

// Fault rules are parsed again only when their text changes, so that the
// "#n" counters run on across the sessions of one process.
std::mutex gMutex;
std::wstring gFaultText;
std::shared_ptr<FaultRules> gFaults;
std::shared_ptr<Journal> gJournal;

// Each refusal goes to the debugger output, and also to the journal when the session has one.
void Complain(const std::shared_ptr<Journal>& journal, const std::wstring& why) {
  OutputDebugStringW((L"postvane-standin: " + why + L"\n").c_str());
  if (!journal) return;
  std::string line = "{\"event\":\"refused-session\"";
  AppendJsonKey(line, "why");
  AppendJsonText(line, why.data(), why.size());
  journal->Write(line + "}");
}

}  // namespace

HRESULT NewContext(std::shared_ptr<Context>& context) {
  auto fresh = std::make_shared<Context>();
  fresh->home = ProfileFolder();
  fresh->duplicateBooks = EnvironmentText(L"POSTVANE_DUPLICATE_BOOKS") == L"1";
  std::wstring journalPath = EnvironmentText(L"POSTVANE_JOURNAL");
  std::wstring faultText = EnvironmentText(L"POSTVANE_FAIL");

  std::lock_guard<std::mutex> lock(gMutex);
  if (!journalPath.empty()) {
    if (!gJournal || gJournal->Path() != journalPath) {
      std::shared_ptr<Journal> journal = Journal::Open(journalPath);
      if (!journal) {
        // The system error is taken before Complain, whose debug output may change the last error.
        HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        Complain(nullptr, L"POSTVANE_JOURNAL: cannot open \"" + journalPath + L"\"");
        return hr;
      }
      gJournal = journal;
    }
    fresh->journal = gJournal;
  }
  if (faultText != gFaultText) {
    auto rules = std::make_shared<FaultRules>();
    std::wstring why;
    // On a parse failure gFaultText stays unchanged, so each later session with the same text
    // parses it again and is refused too.
    if (!rules->Parse(faultText, why)) {
      Complain(fresh->journal, why);
      return E_INVALIDARG;
    }
    gFaultText = faultText;
    // A text that yields no rules is stored as null, so callers test faults for null rather than
    // for emptiness.
    gFaults = rules->Empty() ? nullptr : rules;
  }
  fresh->faults = gFaults;
  if (fresh->faults) {
    // The rules object is shared, so a create rule counts over all sessions of the process.
    if (const FaultRule* fault = fresh->faults->AtCreate())
      return fault->how == FaultHow::Hr ? fault->hr : E_FAIL;
  }
  context = fresh;
  return S_OK;
}

void JournalDetach(long live) {
  // A thread killed at process end may have held the lock; never wait then.
  std::unique_lock<std::mutex> lock(gMutex, std::try_to_lock);
  if (lock && gJournal)
    gJournal->Write("{\"event\":\"detach\",\"live\":" + std::to_string(live) + "}");
}

}  // namespace standin
