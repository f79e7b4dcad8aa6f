/*
 * Carries out late-bound automation calls and turns their failures into EOleError messages.
 * LateCall gets the member's DISPID from the server by name, builds the parameter block from
 * LateArg values in reverse order, invokes the member, and copies by-reference texts back into the
 * caller's strings once the call has succeeded. AutoObject holds the VARIANT that is called on and
 * that receives results. A failure's text comes from the server's exception record when it gives a
 * description, otherwise from the system message for the code.
 */
#include "addressbook/latecall.h"

#include <cstdio>
#include <cwchar>

namespace {

const char kNotAnObject[] = "Variant does not reference an automation object";
const char kUnknownMember[] = "Method '%s' not supported by automation object";
const char kOleErrorFormat[] = "OLE error %.8X";

// Bounds the fixed arrays of texts and parameters in LateCall; a call with more arguments throws
// before any BSTR is made.
constexpr std::size_t kMaxArgs = 3;

// Drops trailing blanks, control characters and full stops.
std::string TrimMessage(std::string text) {
  // For example, "Not found.\r\n" loses the CR, LF and full stop and becomes "Not found".
  while (!text.empty() &&
         (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

// The strings of an exception record, freed on every path.
struct ExceptionRecord : EXCEPINFO {
  // EXCEPINFO() zeroes every field, so the destructor frees only the strings a server actually
  // filled in.
  ExceptionRecord() : EXCEPINFO() {}
  ~ExceptionRecord() {
    if (bstrSource) SysFreeString(bstrSource);
    if (bstrDescription) SysFreeString(bstrDescription);
    if (bstrHelpFile) SysFreeString(bstrHelpFile);
  }
};

std::string ServerErrorText(ExceptionRecord& record) {
  // A server may defer filling the record; the call fills it before the description is read.
  if (record.pfnDeferredFillIn) record.pfnDeferredFillIn(&record);
  std::string text;
  if (record.bstrDescription)
    text = TrimMessage(WideToAnsi(record.bstrDescription, SysStringLen(record.bstrDescription)));
  // An empty or missing description falls back to the system text for the record's scode.
  if (text.empty()) text = OleErrorText(record.scode);
  return text;
}

}  // namespace

void AutoObject::Attach(IDispatch* object) {
  Clear();
  value_.vt = VT_DISPATCH;
  value_.pdispVal = object;
}

IDispatch* AutoObject::Dispatch() const {
  if (value_.vt == VT_DISPATCH) return value_.pdispVal;
  // A by-reference holder is followed through its pointer; a null pointer counts as no object.
  if (value_.vt == (VT_DISPATCH | VT_BYREF) && value_.ppdispVal) return *value_.ppdispVal;
  return nullptr;
}

std::string OleErrorText(HRESULT code) {
  char* buffer = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer),
                           0, nullptr);
  std::string text;
  if (n && buffer) text = TrimMessage(std::string(buffer, n));
  LocalFree(buffer);
  if (text.empty()) {
    char own[32];
    // Eight hex digits, zero-padded: a code of 0x1 gives "OLE error 00000001", well within the 32
    // bytes.
    std::snprintf(own, sizeof own, kOleErrorFormat, static_cast<unsigned>(code));
    text = own;
  }
  return text;
}

void OleCheck(HRESULT hr) {
  if (FAILED(hr)) throw EOleError(OleErrorText(hr));
}

void LateCall(const AutoObject& object, const wchar_t* member, std::initializer_list<LateArg> args,
              AutoObject* result, UINT codePage) {
  IDispatch* target = object.Dispatch();
  if (!target) throw EOleError(kNotAnObject);

  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  DISPID dispid = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &dispid);
  if (hr == DISP_E_UNKNOWNNAME) {
    const std::string name = WideToAnsi(member, std::wcslen(member));
    // The size of the format, %s and terminator included, plus the name leaves room for the whole
    // message; snprintf's count then trims the string to what was written.
    std::string text(sizeof kUnknownMember + name.size(), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(&text[0], text.size(), kUnknownMember, name.c_str())));
    throw EOleError(text);
  }
  OleCheck(hr);

  // A call whose result replaces the object called keeps that object alive
  // until the call has returned.
  struct Hold {
    IDispatch* object;
    ~Hold() { if (object) object->Release(); }
  } hold{result == &object ? target : nullptr};
  if (hold.object) hold.object->AddRef();
  VARIANT* resultSlot = result ? result->ResultSlot() : nullptr;

  // The last argument goes first in the parameter block.
  const std::size_t count = args.size();
  if (count > kMaxArgs) throw EOleError(OleErrorText(DISP_E_BADPARAMCOUNT));
  // Texts are indexed in the natural order and live until the function returns or throws, so each
  // BSTR outlives the call.
  Bstr texts[kMaxArgs];
  VARIANT params[kMaxArgs];
  std::size_t i = 0;
  for (const LateArg& arg : args) {
    // With three arguments, the first lands in params[2] and the last in params[0].
    VARIANT& v = params[count - 1 - i];
    v = VARIANT();
    switch (arg.kind) {
      case LateArg::Kind::kText:
        texts[i].Assign(arg.text, arg.length, codePage);
        v.vt = VT_BSTR;
        v.bstrVal = texts[i].Value();
        break;
      case LateArg::Kind::kMade:
        v.vt = VT_BSTR;
        v.bstrVal = arg.made;
        break;
      case LateArg::Kind::kTextByRef:
        texts[i].Assign(arg.ref->data(), arg.ref->size(), codePage);
        v.vt = VT_BSTR | VT_BYREF;
        // The server gets the address of the Bstr's own pointer, so a replacement it stores there
        // is owned and freed by the Bstr.
        v.pbstrVal = texts[i].Address();
        break;
      case LateArg::Kind::kInteger:
        v.vt = VT_I4;
        v.lVal = arg.integer;
        break;
    }
    ++i;
  }
  DISPPARAMS block = {count ? params : nullptr, nullptr, static_cast<UINT>(count), 0};
  // A call with no arguments that wants a result may also be a property read, such as
  // AddressBookEntries.
  WORD kind = (count == 0 && result) ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;

  ExceptionRecord record;
  hr = target->Invoke(dispid, IID_NULL, 0, kind, &block, resultSlot, &record, nullptr);
  if (hr == DISP_E_EXCEPTION) throw EOleError(ServerErrorText(record));
  OleCheck(hr);

  i = 0;
  for (const LateArg& arg : args) {
    // Texts are copied back only after a successful call; when the call throws, the caller's
    // strings keep their earlier values.
    if (arg.kind == LateArg::Kind::kTextByRef) texts[i].CopyTo(*arg.ref, codePage);
    ++i;
  }
}
