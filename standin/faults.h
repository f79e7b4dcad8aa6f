// Faults on demand, from POSTVANE_FAIL: comma-separated rules
// object.member[:first-argument][#n]=how, where how is error, error:TEXT,
// hr:XXXXXXXX, unknown, notobject, rewrite:TEXT, delay:MS or exit.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <string>

#include "standin/model.h"

namespace standin {

enum class FaultHow { Error, Hr, Unknown, NotObject, Rewrite, Delay, Exit };

struct FaultRule {
  Kind kind = Kind::Session;
  std::size_t member = 0;
  bool hasArg = false;
  std::wstring arg;
  long nth = 0;  // 0: every matching call
  FaultHow how = FaultHow::Error;
  HRESULT hr = S_OK;
  bool hasText = false;  // error:TEXT, the description to give
  std::wstring text;  // for error:TEXT and rewrite
  DWORD delayMs = 0;  // for delay
  std::atomic<long> calls{0};
};

class FaultRules {
 public:
  // Answers false, and why, for a rule it cannot read.
  bool Parse(const std::wstring& text, std::wstring& why);
  bool Empty() const { return rules_.empty(); }

  // The rule that fails this call, or null. Every rule the call matches
  // counts it, whether or not that rule fires.
  const FaultRule* AtCreate();
  const FaultRule* AtLookup(Kind kind, std::size_t member);
  const FaultRule* AtInvoke(Kind kind, std::size_t member, const Text* firstArg);

 private:
  const FaultRule* Match(Kind kind, std::size_t member, bool lookup, const Text* firstArg);

  std::deque<FaultRule> rules_;  // a deque, as the counters cannot move
};

}  // namespace standin
