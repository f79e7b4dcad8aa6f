// Late-bound automation calls: every member is named by its text at the
// moment of the call and resolved by the server. Everything Cardferry says
// to the mail client goes through LateCall.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "addressbook/autotext.h"
#include "addressbook/oleerror.h"

// An automation object reference: empty, or one reference to what the server
// returned. Storing a new result releases what it held; so does Clear.
class AutoObject {
 public:
  AutoObject() { VariantInit(&value_); }
  ~AutoObject() { Clear(); }
  AutoObject(const AutoObject&) = delete;
  AutoObject& operator=(const AutoObject&) = delete;

  // Releases what the holder holds: an object, what it holds after every
  // call that returns one, directly; anything else through VariantClear.
  void Clear() {
    if (value_.vt == VT_DISPATCH) {
      IDispatch* held = value_.pdispVal;
      value_.vt = VT_EMPTY;
      if (held) held->Release();
    } else if (value_.vt != VT_EMPTY) {
      VariantClear(&value_);
    }
  }
  // Takes over one reference to an object.
  void Attach(IDispatch* object);
  // The object held, or null when the holder holds no automation object.
  IDispatch* Dispatch() const;

  // Clears the holder and hands it to a call that fills it.
  VARIANT* ResultSlot() {
    Clear();
    return &value_;
  }

 private:
  VARIANT value_;
};

// One argument of a late-bound call.
struct LateArg {
  enum class Kind { kText, kMade, kTextByRef, kInteger };

  // A text by value: sent as a fresh BSTR.
  static LateArg Text(std::string_view text) { return {Kind::kText, text.data(), text.size(), nullptr, 0}; }
  // A text by value made into a BSTR beforehand, such as a field name, sent
  // as it stands: the caller keeps it, and may send it again, since a server
  // neither changes nor frees a text it is given by value.
  static LateArg Made(BSTR text) { return {Kind::kMade, nullptr, 0, nullptr, 0, text}; }
  // A text by reference: the server may change it; after a successful call
  // the variable holds what the server left there.
  static LateArg TextRef(std::string& text) { return {Kind::kTextByRef, nullptr, 0, &text, 0}; }
  static LateArg Integer(int value) { return {Kind::kInteger, nullptr, 0, nullptr, value}; }

  Kind kind;
  const char* text;
  std::size_t length;  // of text
  std::string* ref;
  int integer;
  BSTR made = nullptr;
};

// Calls `member` on `object` with `args` in their natural order. With a
// `result`, the holder is cleared before the call and takes what the server
// returns. Throws EOleError on any failure. Member names are plain ASCII,
// the same in every code page, so the program writes them in UTF-16 once,
// as the server is asked for them, rather than converting them at each call.
// The texts of the call, sent and copied back, are in `codePage`: CP_ACP,
// or CP_UTF8 for the texts of an export saved as UTF-8.
void LateCall(const AutoObject& object, const wchar_t* member, std::initializer_list<LateArg> args,
              AutoObject* result, UINT codePage = CP_ACP);

// Throws EOleError for a failing result.
void OleCheck(HRESULT hr);

// The text of an automation failure code: the system's message, or
// "OLE error XXXXXXXX".
std::string OleErrorText(HRESULT code);

// WideToAnsi, UTF-16 text to 8-bit ANSI, comes with addressbook/autotext.h.
