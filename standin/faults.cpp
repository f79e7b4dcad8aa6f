/*
 * Parses the comma-separated POSTVANE_FAIL text into rules and picks, at each creation, name
 * lookup or call, the rule that fails it. ParseRule splits each item into object, member, optional
 * argument and count, resolving names through the model's tables, and ParseHow reads what the rule
 * does. One unreadable item leaves the whole list empty. Match walks the rules in order, advancing
 * the counter of every rule the call matches, and returns the first whose count is 0 or equals its
 * counter.
 */
#include "standin/faults.h"

#include <cwchar>

namespace standin {
namespace {

// Strips only spaces and tabs; an all-blank item becomes empty and is skipped by Parse.
std::wstring Trim(const std::wstring& s) {
  std::size_t begin = s.find_first_not_of(L" \t");
  if (begin == std::wstring::npos) return std::wstring();
  std::size_t end = s.find_last_not_of(L" \t");
  return s.substr(begin, end - begin + 1);
}

// Empty is not digits, so "delay:" and "hr:0x" are rejected.
bool AllDigits(const std::wstring& s, int base) {
  if (s.empty()) return false;
  for (wchar_t c : s) {
    bool digit = (c >= L'0' && c <= L'9') ||
                 (base == 16 && ((c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')));
    if (!digit) return false;
  }
  return true;
}

bool ParseHow(const std::wstring& how, FaultRule& rule) {
  if (how == L"error") {
    rule.how = FaultHow::Error;
  } else if (how.compare(0, 6, L"error:") == 0) {
    rule.how = FaultHow::Error;
    rule.hasText = true;
    rule.text = how.substr(6);
  } else if (how == L"unknown") {
    rule.how = FaultHow::Unknown;
  } else if (how == L"notobject") {
    rule.how = FaultHow::NotObject;
  } else if (how.compare(0, 8, L"rewrite:") == 0) {
    rule.how = FaultHow::Rewrite;
    rule.text = how.substr(8);
  } else if (how == L"exit") {
    rule.how = FaultHow::Exit;
  } else if (how.compare(0, 6, L"delay:") == 0) {
    std::wstring digits = how.substr(6);
    // At most 7 digits, so the delay stays under 10,000,000 ms and fits a DWORD.
    if (!AllDigits(digits, 10) || digits.size() > 7) return false;
    rule.how = FaultHow::Delay;
    rule.delayMs = std::wcstoul(digits.c_str(), nullptr, 10);
  } else if (how.compare(0, 3, L"hr:") == 0) {
    std::wstring digits = how.substr(3);
    if (digits.compare(0, 2, L"0x") == 0 || digits.compare(0, 2, L"0X") == 0) digits.erase(0, 2);
    // Eight hex digits fill 32 bits; a value with its top bit set becomes a negative, failing
    // HRESULT.
    if (!AllDigits(digits, 16) || digits.size() > 8) return false;
    rule.how = FaultHow::Hr;
    rule.hr = static_cast<HRESULT>(std::wcstoul(digits.c_str(), nullptr, 16));
  } else {
    return false;
  }
  return true;
}

// object.member[:first-argument][#n]=how
bool ParseRule(const std::wstring& item, FaultRule& rule) {
  std::size_t equals = item.find(L'=');
  std::size_t dot = item.find(L'.');
  // The first dot must come before the first '=', so the action may contain '=' and dots, but the
  // object name may not.
  if (equals == std::wstring::npos || dot == std::wstring::npos || dot > equals) return false;
  if (!FindKind(item.data(), dot, rule.kind)) return false;
  std::wstring target = item.substr(dot + 1, equals - dot - 1);
  // Only a trailing '#' followed by digits is a count. "X.M:abc#2=exit" gives count 2, argument
  // "abc" and member "M"; "#0" is rejected, and "#x" stays part of the text.
  std::size_t hash = target.rfind(L'#');
  if (hash != std::wstring::npos && AllDigits(target.substr(hash + 1), 10)) {
    rule.nth = std::wcstol(target.c_str() + hash + 1, nullptr, 10);
    if (rule.nth < 1) return false;
    target.erase(hash);
  }
  // The first colon separates the argument, which may itself contain colons.
  std::size_t colon = target.find(L':');
  if (colon != std::wstring::npos) {
    rule.hasArg = true;
    rule.arg = target.substr(colon + 1);
    target.erase(colon);
  }
  int member = FindMember(rule.kind, target.data(), target.size());
  if (member < 0) return false;
  rule.member = static_cast<std::size_t>(member);
  if (!ParseHow(item.substr(equals + 1), rule)) return false;

  const Member& m = MemberAt(rule.kind, rule.member);
  // GetIDsOfNames sees no arguments, and creation can only fail.
  if (rule.how == FaultHow::Unknown && rule.hasArg) return false;
  // An argument filter needs a member that takes arguments.
  if (rule.hasArg && m.argCount == 0) return false;
  // A Factory rule may only be error, or hr with a failing value.
  if (rule.kind == Kind::Factory && rule.how != FaultHow::Error &&
      !(rule.how == FaultHow::Hr && FAILED(rule.hr)))
    return false;
  return true;
}

}  // namespace

// Previous rules are dropped first. Empty items from ",," or a trailing comma are skipped, and
// `start <= size` lets the item after the last comma be read. An empty text gives no rules and
// true.
bool FaultRules::Parse(const std::wstring& text, std::wstring& why) {
  rules_.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(L',', start);
    if (comma == std::wstring::npos) comma = text.size();
    std::wstring item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;
    // Built in place, as the rule's atomic counter cannot be copied into the deque.
    rules_.emplace_back();
    if (!ParseRule(item, rules_.back())) {
      why = L"POSTVANE_FAIL: cannot read the rule \"" + item + L"\"";
      rules_.clear();
      return false;
    }
  }
  return true;
}

// Creation passes no argument, so a Factory rule with an argument never matches.
const FaultRule* FaultRules::AtCreate() { return Match(Kind::Factory, 0, false, nullptr); }

const FaultRule* FaultRules::AtLookup(Kind kind, std::size_t member) {
  return Match(kind, member, true, nullptr);
}

const FaultRule* FaultRules::AtInvoke(Kind kind, std::size_t member, const Text* firstArg) {
  return Match(kind, member, false, firstArg);
}

const FaultRule* FaultRules::Match(Kind kind, std::size_t member, bool lookup,
                                   const Text* firstArg) {
  const FaultRule* fired = nullptr;
  for (FaultRule& rule : rules_) {
    if (rule.kind != kind || rule.member != member) continue;
    // Unknown rules act only at name lookup, and every other kind only at creation or call.
    if ((rule.how == FaultHow::Unknown) != lookup) continue;
    // The argument must match exactly in length and characters; the comparison is case-sensitive.
    if (rule.hasArg && (!firstArg || rule.arg.size() != firstArg->length ||
                        rule.arg.compare(0, rule.arg.size(), firstArg->data, firstArg->length) != 0))
      continue;
    // The counter advances even after an earlier rule fired, so "#n" counts every matching call;
    // the atomic increment gives concurrent calls distinct numbers.
    long n = ++rule.calls;
    if (!fired && (rule.nth == 0 || rule.nth == n)) fired = &rule;
  }
  return fired;
}

}  // namespace standin
