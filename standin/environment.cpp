/*
 * Reads environment variables as wide strings and builds from them the profile folder and the path
 * of its store.
 */
#include "standin/environment.h"

#include <windows.h>

namespace standin {

std::wstring EnvironmentText(const wchar_t* name) {
  wchar_t small[256];
  // A value that fits comes back with its length and no terminator; a longer one makes the call
  // return the size it needs, terminator included, so the second call fills a buffer of that size
  // and the resize drops the terminator.
  DWORD length = GetEnvironmentVariableW(name, small, 256);
  if (length < 256) return std::wstring(small, length);
  std::wstring value(length, L'\0');
  length = GetEnvironmentVariableW(name, &value[0], length);
  value.resize(length);
  return value;
}

std::wstring ProfileFolder() {
  std::wstring home = EnvironmentText(L"POSTVANE_HOME");
  if (!home.empty()) return home;
  return EnvironmentText(L"APPDATA") + L"\\Postvane";
}

std::wstring StorePath(const std::wstring& folder) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  return path + L"store.jsonl";
}

}  // namespace standin
