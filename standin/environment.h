// What the stand-in reads from its environment. Being outside Cardferry, it
// may: the profile folder, duplicate books, the journal and fault rules.
#pragma once

#include <string>

namespace standin {

// The variable's value; empty when it is not set.
std::wstring EnvironmentText(const wchar_t* name);

// The profile of the user as whom the client runs: POSTVANE_HOME, or a
// "Postvane" folder under %APPDATA%.
std::wstring ProfileFolder();

// The store inside a profile folder.
std::wstring StorePath(const std::wstring& folder);

}  // namespace standin
