// What the stand-in's tests share: a fresh profile per test, the server
// registered, and a small late-bound client.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace standin_test {

// An owned reference to an automation object: empty or one reference.
class Object {
 public:
  Object() = default;
  explicit Object(IDispatch* held) : held_(held) {}
  Object(Object&& other) noexcept : held_(other.held_) { other.held_ = nullptr; }
  Object& operator=(Object&& other) noexcept;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() { Clear(); }

  void Clear();
  IDispatch* get() const { return held_; }
  explicit operator bool() const { return held_ != nullptr; }

 private:
  IDispatch* held_ = nullptr;
};

// Arguments in call order, as a client builds them. Owns its BSTRs.
class Args {
 public:
  Args() = default;
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  ~Args();

  Args& Text(const std::wstring& text);     // VT_BSTR
  Args& RefText(const std::wstring& text);  // VT_BSTR|VT_BYREF
  Args& Int(LONG number);                   // VT_I4
  Args& Raw(const VARIANT& value);          // by value, as given; takes `value` over
  // VT_VARIANT|VT_BYREF around `inner`, as script clients pass variables;
  // takes `inner` over.
  Args& InVariant(const VARIANT& inner);

  // The text a by-reference argument holds now.
  std::wstring TextAt(std::size_t index) const;
  // The parameter block: last argument first, none named.
  std::vector<VARIANT> Reversed() const;

 private:
  BSTR* Keep(const std::wstring& text);

  std::deque<BSTR> texts_;
  std::deque<VARIANT> inner_;
  std::vector<VARIANT> args_;
};

VARIANT TextVariant(const std::wstring& text);  // an owned VT_BSTR
VARIANT ShortVariant(SHORT number);             // VT_I2

struct Outcome {
  HRESULT hr = E_UNEXPECTED;  // of GetIDsOfNames when that failed, else of Invoke
  bool lookupFailed = false;
  Object object;              // a VT_DISPATCH result
  VARTYPE vt = VT_EMPTY;      // the result's kind
  LONG number = 0;            // a VT_I4 result
  std::wstring description;   // EXCEPINFO's, after DISP_E_EXCEPTION
};

// A late-bound call made as Cardferry makes it: DISPATCH_METHOD|
// DISPATCH_PROPERTYGET when there are no arguments and a result is asked
// for, DISPATCH_METHOD otherwise, unless `flags` says otherwise.
Outcome Call(IDispatch* object, const wchar_t* member, Args& args, bool wantResult = true,
             WORD flags = 0);
Outcome Call(IDispatch* object, const wchar_t* member);
// A call that must answer an object.
Object Get(IDispatch* object, const wchar_t* member, Args& args);
Object Get(IDispatch* object, const wchar_t* member);

// An export of a loaded module, e.g. of the server.
template <typename Function>
Function Export(HMODULE module, const char* name) {
  // Through void (*)(), the one cast between function types that is silent.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A file the build puts beside the server, e.g. standin-dump.exe.
std::wstring StandinBuildFile(const std::wstring& name);

std::string Utf8(const std::wstring& text);
std::string ReadBytes(const std::wstring& path);
std::vector<std::string> ReadLines(const std::wstring& path);
// Runs a program to its end, its output into `outputPath` when given.
// Answers its exit code, or -1 when it could not be run.
long RunProgram(const std::wstring& commandLine, const std::wstring& outputPath = L"");

class StandinTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A file in this test's own folder.
  std::wstring FilePath(const std::wstring& name) const { return folder_ + L"\\" + name; }
  // Points POSTVANE_HOME at a fresh profile folder (not yet created).
  void UseProfile(const std::wstring& name);
  std::vector<std::string> StoreLines() const;
  void WriteBytes(const std::wstring& path, const std::string& bytes) const;

  HRESULT NewSession(Object& session) const;
  Object NewSession() const;
  // A logged-in session's root account; keeps the session in session_.
  Object RootAccount();

  static LONG LiveObjects();

  std::wstring folder_;
  std::wstring home_;
  Object session_;
};

}  // namespace standin_test
