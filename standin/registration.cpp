#include "standin/registration.h"

#include "standin/standin_api.h"

namespace standin {

const CLSID kSessionClsid = {
    0xF4597127, 0x8B84, 0x490E, {0x8B, 0x14, 0x81, 0xC5, 0x8E, 0x10, 0x52, 0x28}};

namespace {

const wchar_t kDescription[] = L"Postvane automation session (stand-in)";

std::wstring ClassKey() { return std::wstring(L"CLSID\\") + STANDIN_CLSID_TEXT; }

// Under HKEY_CLASSES_ROOT itself: Wine's CLSIDFromProgID does not look in
// HKCU\Software\Classes.
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value,
              REGSAM view) {
  HKEY handle;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return false;
  LONG status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

bool WriteClassKeys(REGSAM view) {
  return SetValue(STANDIN_PROGID, nullptr, kDescription, view) &&
         SetValue(std::wstring(STANDIN_PROGID) + L"\\CLSID", nullptr, STANDIN_CLSID_TEXT, view) &&
         SetValue(ClassKey(), nullptr, kDescription, view) &&
         SetValue(ClassKey() + L"\\ProgID", nullptr, STANDIN_PROGID, view);
}

// Deletes a key and everything under it; true when it is gone.
bool DeleteTree(const std::wstring& key, REGSAM view) {
  HKEY handle;
  LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_ALL_ACCESS | view, &handle);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  status = RegDeleteTreeW(handle, nullptr);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return false;
  status = RegDeleteKeyExW(HKEY_CLASSES_ROOT, key.c_str(), view, 0);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool KeyExists(const std::wstring& key, REGSAM view) {
  HKEY handle;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

}  // namespace

bool RegisterInprocServer(const std::wstring& dllPath, REGSAM view) {
  const std::wstring server = ClassKey() + L"\\InprocServer32";
  return WriteClassKeys(view) && SetValue(server, nullptr, dllPath, view) &&
         SetValue(server, L"ThreadingModel", L"Apartment", view);
}

bool RegisterLocalServer(const std::wstring& exePath, REGSAM view) {
  return WriteClassKeys(view) &&
         SetValue(ClassKey() + L"\\LocalServer32", nullptr, L"\"" + exePath + L"\"", view);
}

bool RemoveRegistration(REGSAM view) {
  bool a = DeleteTree(STANDIN_PROGID, view);
  bool b = DeleteTree(ClassKey(), view);
  return a && b;
}

bool RemoveLocalServer(REGSAM view) {
  if (!DeleteTree(ClassKey() + L"\\LocalServer32", view)) return false;
  if (KeyExists(ClassKey() + L"\\InprocServer32", view)) return true;
  return RemoveRegistration(view);
}

}  // namespace standin
