// Texts between the program's 8-bit texts and the UTF-16 of automation. A
// contact's texts are in the ANSI code page (CP_ACP) or, read from an
// export saved as UTF-8, in CP_UTF8; the call that sends them says which.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <string>

// UTF-16 text to 8-bit ANSI, always in the ANSI code page.
std::string WideToAnsi(const wchar_t* text, std::size_t length);

// Converts UTF-16 text into `bytes` in `codePage` (CP_ACP or CP_UTF8),
// reusing the storage of `bytes`.
void AssignAnsi(std::string& bytes, const wchar_t* text, std::size_t length, UINT codePage = CP_ACP);

// An owned BSTR, freed on every path.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { Free(); }

  // A fresh BSTR of an 8-bit text in `codePage`. An empty text gives an
  // empty BSTR, never a null one. Throws std::bad_alloc when there is no
  // memory for it.
  void Assign(const char* text, std::size_t length, UINT codePage = CP_ACP) {
    Free();
    // No code page makes more than one UTF-16 unit of a byte, so a BSTR of
    // one unit per byte takes any text.
    value_ = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!value_) NoMemory();
    if (length) Widen(text, length, codePage);
  }
  // A fresh BSTR of a UTF-16 text, copied as it stands.
  void AssignWide(const wchar_t* text, std::size_t length) {
    Free();
    value_ = SysAllocStringLen(text, static_cast<UINT>(length));
    if (!value_) NoMemory();
  }
  BSTR* Address() { return &value_; }
  BSTR Value() const { return value_; }
  // Stores the text now held (a server may have replaced it) into `bytes`,
  // in `codePage`.
  void CopyTo(std::string& bytes, UINT codePage = CP_ACP) const {
    // A server may also have left no BSTR at all: SysStringLen takes that as empty.
    const std::size_t length = SysStringLen(value_);
    if (length)
      AssignAnsi(bytes, value_, length, codePage);
    else
      bytes.clear();
  }

 private:
  void Free() {
    if (value_) SysFreeString(value_);
    value_ = nullptr;
  }
  // Fills the BSTR of `length` units just made with the text: its ASCII
  // start here, the rest from its first other byte at `ascii` in WidenRest.
  void Widen(const char* text, std::size_t length, UINT codePage);
  void WidenRest(const char* text, std::size_t length, std::size_t ascii, UINT codePage);
  [[noreturn]] static void NoMemory();

  BSTR value_ = nullptr;
};
