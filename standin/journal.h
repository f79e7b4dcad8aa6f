// The call journal: when POSTVANE_JOURNAL names a file, every name lookup and
// call is appended to it as one JSON line, so that a test can see exactly
// what a client said.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace standin {

class Journal {
 public:
  // Null when the file cannot be opened for appending.
  static std::shared_ptr<Journal> Open(const std::wstring& path);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::wstring& Path() const { return path_; }
  // `line` is one JSON object; the line end is added here.
  void Write(std::string line);

 private:
  Journal(HANDLE file, const std::wstring& path) : file_(file), path_(path) {}

  HANDLE file_;
  std::wstring path_;
};

// "0x%08X", as the journal writes results.
std::string HresultText(HRESULT hr);

}  // namespace standin
