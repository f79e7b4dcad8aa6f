// The object model: the kinds of object, their members and the arguments
// each member takes. Shared by the objects and the fault rules.
#pragma once

#include <cstddef>

namespace standin {

enum class Kind { Factory, Session, Account, Books, Book, Entries, Entry, Fields };

enum class ArgType { Text, Integer };

constexpr std::size_t kMaxArgs = 3;
constexpr std::size_t kMaxMembers = 2;

// A text as the client sent it; not owned.
struct Text {
  const wchar_t* data = L"";
  std::size_t length = 0;
};

struct Member {
  const wchar_t* name;
  std::size_t argCount;
  ArgType args[kMaxArgs];
  bool returnsObject;
};

// The name used in fault rules and the journal ("session", "fields", ...).
const wchar_t* KindName(Kind kind);
bool FindKind(const wchar_t* name, std::size_t length, Kind& kind);

std::size_t MemberCount(Kind kind);
const Member& MemberAt(Kind kind, std::size_t index);

// Looks a member name up as automation servers do, ignoring case.
// Answers the member's index, or -1.
int FindMember(Kind kind, const wchar_t* name, std::size_t length);

}  // namespace standin
