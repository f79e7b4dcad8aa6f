#include "tests/standin/fixture.h"

#include "standin/standin_api.h"

namespace standin_test {
namespace {

// Set by the first SetUpTestSuite and never freed, so later suites reuse the loaded, registered
// server.
HMODULE gServer = nullptr;

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring folder(path, length);
  // For "C:\b\tests\standin\run.exe" this gives "C:\b\tests\standin"; with no separator,
  // find_last_of gives npos and the whole path comes back.
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

// Depth first, because RemoveDirectoryW only removes an empty folder; failures, including a folder
// that does not exist, are ignored.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // Skipping these keeps the recursion from entering the folder itself or its parent.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring StandinBuildFile(const std::wstring& name) {
  // From a program in C:\b\tests\standin this reaches C:\b\standin\name.
  std::wstring relative = ProgramFolder() + L"\\..\\..\\standin\\" + name;
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(relative.c_str(), MAX_PATH * 4, full, nullptr);
  // GetFullPathNameW answers 0 on failure and the needed size when the buffer is too small; both
  // fall back to the unnormalised path.
  return length && length < MAX_PATH * 4 ? std::wstring(full, length) : relative;
}

Object& Object::operator=(Object&& other) noexcept {
  // Without the self-check, Clear would release the only reference and leave held_ dangling.
  if (this != &other) {
    Clear();
    held_ = other.held_;
    other.held_ = nullptr;
  }
  return *this;
}

void Object::Clear() {
  if (held_) held_->Release();
  held_ = nullptr;
}

Args::~Args() {
  for (BSTR text : texts_) SysFreeString(text);
  for (VARIANT& inner : inner_) VariantClear(&inner);
}

// texts_ is a deque, so push_back keeps earlier addresses valid; RefText hands &texts_.back() to
// the server as a by-reference pointer.
BSTR* Args::Keep(const std::wstring& text) {
  texts_.push_back(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
  return &texts_.back();
}

Args& Args::Text(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  // args_ holds the same BSTR as texts_; only the destructor frees it, through texts_.
  V_BSTR(&v) = *Keep(text);
  args_.push_back(v);
  return *this;
}

Args& Args::RefText(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR | VT_BYREF;
  // The server may write a new BSTR through this pointer; TextAt then reads what texts_ holds at
  // that moment.
  V_BSTRREF(&v) = Keep(text);
  args_.push_back(v);
  return *this;
}

Args& Args::Int(LONG number) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = number;
  args_.push_back(v);
  return *this;
}

Args& Args::Raw(const VARIANT& value) {
  // inner_ keeps the value so the destructor clears it; args_ holds a shallow copy.
  inner_.push_back(value);
  args_.push_back(value);
  return *this;
}

Args& Args::InVariant(const VARIANT& inner) {
  inner_.push_back(inner);
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_VARIANT | VT_BYREF;
  // The deque keeps this address stable while later arguments are added.
  V_VARIANTREF(&v) = &inner_.back();
  args_.push_back(v);
  return *this;
}

VARIANT TextVariant(const std::wstring& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

VARIANT ShortVariant(SHORT number) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = number;
  return v;
}

std::wstring Args::TextAt(std::size_t index) const {
  const VARIANT* v = &args_.at(index);
  // Unwraps one VT_VARIANT|VT_BYREF level, then reads the BSTR by reference or by value; the
  // argument must hold text.
  if (V_VT(v) == (VT_VARIANT | VT_BYREF)) v = V_VARIANTREF(v);
  BSTR text = V_VT(v) == (VT_BSTR | VT_BYREF) ? *V_BSTRREF(v) : V_BSTR(v);
  return std::wstring(text, SysStringLen(text));
}

std::vector<VARIANT> Args::Reversed() const {
  // Invoke expects the last argument first: Text("a").Int(1) becomes {1, "a"}.
  return std::vector<VARIANT>(args_.rbegin(), args_.rend());
}

Outcome Call(IDispatch* object, const wchar_t* member, Args& args, bool wantResult, WORD flags) {
  Outcome outcome;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR name = const_cast<LPOLESTR>(member);
  outcome.hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(outcome.hr)) {
    outcome.lookupFailed = true;
    return outcome;
  }
  std::vector<VARIANT> block = args.Reversed();
  DISPPARAMS params = {block.data(), nullptr, static_cast<UINT>(block.size()), 0};
  if (flags == 0)
    flags = block.empty() && wantResult ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  outcome.hr = object->Invoke(id, IID_NULL, 0, flags, &params, wantResult ? &result : nullptr,
                              &exception, nullptr);
  // The description is taken only when Invoke reports an exception; the EXCEPINFO starts zeroed,
  // so freeing unfilled members is a no-op.
  if (outcome.hr == DISP_E_EXCEPTION && exception.bstrDescription)
    outcome.description = exception.bstrDescription;
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  // When no result was asked for, result stays VT_EMPTY.
  outcome.vt = V_VT(&result);
  if (V_VT(&result) == VT_DISPATCH) {
    // The reference moves into the Object, so the result is not cleared here.
    outcome.object = Object(V_DISPATCH(&result));
  } else {
    if (V_VT(&result) == VT_I4) outcome.number = V_I4(&result);
    VariantClear(&result);
  }
  return outcome;
}

Outcome Call(IDispatch* object, const wchar_t* member) {
  Args none;
  return Call(object, member, none);
}

Object Get(IDispatch* object, const wchar_t* member, Args& args) {
  Outcome outcome = Call(object, member, args);
  EXPECT_EQ(outcome.hr, S_OK) << Utf8(member) << ": " << Utf8(outcome.description);
  EXPECT_TRUE(outcome.object) << Utf8(member) << " answered no object";
  return std::move(outcome.object);
}

Object Get(IDispatch* object, const wchar_t* member) {
  Args none;
  return Get(object, member, none);
}

std::string Utf8(const std::wstring& text) {
  // Returns early because WideCharToMultiByte fails on a zero length.
  if (text.empty()) return std::string();
  // The first call only measures; the second fills the string.
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
  std::string out(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length,
                      nullptr, nullptr);
  return out;
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  std::string bytes = ReadBytes(path);
  std::size_t start = 0;
  // "a\n\nb\n" gives {"a", "", "b"}: a final newline adds no empty line, and any '\r' stays in the
  // line.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

long RunProgram(const std::wstring& commandLine, const std::wstring& outputPath) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  HANDLE output = INVALID_HANDLE_VALUE;
  if (!outputPath.empty()) {
    // The handle must be inheritable for the child to write to it; handles are inherited only when
    // output is redirected.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                         CREATE_ALWAYS, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  // CreateProcessW may write into the command-line buffer, so it gets a modifiable copy.
  std::wstring line = commandLine;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, output != INVALID_HANDLE_VALUE,
                                0, nullptr, nullptr, &startup, &process);
  // The child holds its own inherited copy, so the parent's can be closed.
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (!started) return -1;
  long code = -1;
  // After 90 seconds the child is killed and -1 is returned.
  if (WaitForSingleObject(process.hProcess, 90000) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode)) code = static_cast<long>(exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The server is registered from the build tree, beside this program, so
// that the tests need no set-up of their own in a fresh Wine prefix.
void StandinTest::SetUpTestSuite() {
  if (gServer) return;
  // The empty wide literal joined with the macro makes the DLL name a wide string.
  std::wstring path = StandinBuildFile(L"" STANDIN_DLL_NAME);
  gServer = LoadLibraryW(path.c_str());
  ASSERT_TRUE(gServer) << "cannot load " << Utf8(path);
  auto registerServer = Export<HRESULT(WINAPI*)()>(gServer, "DllRegisterServer");
  ASSERT_TRUE(registerServer);
  ASSERT_EQ(registerServer(), S_OK);
}

void StandinTest::SetUp() {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // The process id and this counter keep folders apart between tests and between concurrent runs.
  static int counter = 0;
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  folder_ = std::wstring(temp) + L"standin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
  // A folder left by an earlier run under the same name is removed before CreateDirectoryW.
  RemoveTree(folder_);
  ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  // Clears variables that tests set, so one test's settings do not reach the next.
  for (const wchar_t* name : {L"POSTVANE_FAIL", L"POSTVANE_JOURNAL", L"POSTVANE_DUPLICATE_BOOKS"})
    SetEnvironmentVariableW(name, nullptr);
  UseProfile(L"profile");
}

void StandinTest::TearDown() {
  // The session must be released while COM is still initialised.
  session_.Clear();
  CoUninitialize();
  RemoveTree(folder_);
}

void StandinTest::UseProfile(const std::wstring& name) {
  home_ = FilePath(name);
  SetEnvironmentVariableW(L"POSTVANE_HOME", home_.c_str());
}

std::vector<std::string> StandinTest::StoreLines() const {
  return ReadLines(home_ + L"\\store.jsonl");
}

void StandinTest::WriteBytes(const std::wstring& path, const std::string& bytes) const {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

HRESULT StandinTest::NewSession(Object& session) const {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(STANDIN_PROGID, &clsid);
  if (FAILED(hr)) return hr;
  IDispatch* created = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&created));
  // On failure created stays null, giving an empty Object.
  session = Object(created);
  return hr;
}

Object StandinTest::NewSession() const {
  Object session;
  EXPECT_EQ(NewSession(session), S_OK);
  return session;
}

Object StandinTest::RootAccount() {
  session_ = NewSession();
  // NewSession has already recorded the failed creation.
  if (!session_) return Object();
  Args none;
  EXPECT_EQ(Call(session_.get(), L"Login", none, false).hr, S_OK);
  return Get(session_.get(), L"RootAccount");
}

LONG StandinTest::LiveObjects() {
  auto live =
      Export<StandinLiveObjectsFn>(GetModuleHandleA(STANDIN_DLL_NAME), "StandinLiveObjects");
  // -1 when the server is not loaded or lacks the export.
  return live ? live() : -1;
}

}  // namespace standin_test
