#include "standin/model.h"

namespace standin {
namespace {

using A = ArgType;

const Member kFactory[] = {{L"create", 0, {}, true}};
const Member kSession[] = {{L"Login", 0, {}, false}, {L"RootAccount", 0, {}, true}};
const Member kAccount[] = {{L"AddressBooks", 0, {}, true}};
const Member kBooks[] = {{L"Add", 1, {A::Text}, true}, {L"item", 1, {A::Text}, true}};
const Member kBook[] = {{L"AddressBookEntries", 0, {}, true}};
const Member kEntries[] = {{L"Add", 2, {A::Text, A::Text}, true}};
const Member kEntry[] = {{L"Fields", 0, {}, true}};
const Member kFields[] = {{L"add", 3, {A::Text, A::Integer, A::Text}, false}};

struct KindInfo {
  const wchar_t* name;
  const Member* members;
  std::size_t count;
};

template <std::size_t N>
constexpr KindInfo Info(const wchar_t* name, const Member (&members)[N]) {
  return {name, members, N};
}

// In the order of the Kind enumeration.
const KindInfo kKinds[] = {
    Info(L"factory", kFactory), Info(L"session", kSession), Info(L"account", kAccount),
    Info(L"books", kBooks),     Info(L"book", kBook),       Info(L"entries", kEntries),
    Info(L"entry", kEntry),     Info(L"fields", kFields),
};
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<int>(Kind::Fields) + 1,
              "one entry per kind");

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// Member names are plain ASCII, so folding ASCII letters is enough.
bool SameName(const wchar_t* known, const wchar_t* name, std::size_t length, bool ignoreCase) {
  std::size_t i = 0;
  for (; i < length; ++i) {
    if (known[i] == 0) return false;
    wchar_t a = known[i], b = name[i];
    if (ignoreCase ? FoldAscii(a) != FoldAscii(b) : a != b) return false;
  }
  return known[i] == 0;
}

}  // namespace

const wchar_t* KindName(Kind kind) { return kKinds[static_cast<int>(kind)].name; }

bool FindKind(const wchar_t* name, std::size_t length, Kind& kind) {
  for (std::size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
    if (SameName(kKinds[i].name, name, length, false)) {
      kind = static_cast<Kind>(i);
      return true;
    }
  }
  return false;
}

std::size_t MemberCount(Kind kind) { return kKinds[static_cast<int>(kind)].count; }

const Member& MemberAt(Kind kind, std::size_t index) {
  return kKinds[static_cast<int>(kind)].members[index];
}

int FindMember(Kind kind, const wchar_t* name, std::size_t length) {
  const KindInfo& info = kKinds[static_cast<int>(kind)];
  for (std::size_t i = 0; i < info.count; ++i)
    if (SameName(info.members[i].name, name, length, true)) return static_cast<int>(i);
  return -1;
}

}  // namespace standin
