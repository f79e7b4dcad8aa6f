#include "addressbook/latecall.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kNotAnObject[] = "Variant does not reference an automation object";
const char kUnknownMember[] = "Method '%s' not supported by automation object";
const char kOleErrorFormat[] = "OLE error %.8X";

constexpr std::size_t kMaxArgs = 3;

// Drops trailing blanks, control characters and full stops.
std::string TrimMessage(std::string text) {
  while (!text.empty() &&
         (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

// An owned BSTR, freed on every path.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(value_); }

  // An empty text gives an empty BSTR, never a null one.
  void Assign(const char* text, std::size_t length) {
    SysFreeString(value_);
    int wide = length ? MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0) : 0;
    value_ = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (!value_) throw std::bad_alloc();
    if (wide) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), value_, wide);
  }
  BSTR* Address() { return &value_; }
  std::string ToAnsi() const { return WideToAnsi(value_, SysStringLen(value_)); }

 private:
  BSTR value_ = nullptr;
};

// The strings of an exception record, freed on every path.
struct ExceptionRecord : EXCEPINFO {
  ExceptionRecord() : EXCEPINFO() {}
  ~ExceptionRecord() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
  }
};

std::string ServerErrorText(ExceptionRecord& record) {
  if (record.pfnDeferredFillIn) record.pfnDeferredFillIn(&record);
  std::string text;
  if (record.bstrDescription)
    text = TrimMessage(WideToAnsi(record.bstrDescription, SysStringLen(record.bstrDescription)));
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
  if (value_.vt == (VT_DISPATCH | VT_BYREF) && value_.ppdispVal) return *value_.ppdispVal;
  return nullptr;
}

std::wstring AnsiToWide(const char* text, std::size_t length) {
  if (length == 0) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &wide[0], n);
  return wide;
}

std::string WideToAnsi(const wchar_t* text, std::size_t length) {
  if (length == 0) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &ansi[0], n, nullptr, nullptr);
  return ansi;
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
    std::snprintf(own, sizeof own, kOleErrorFormat, static_cast<unsigned>(code));
    text = own;
  }
  return text;
}

void LateCall(const AutoObject& object, const char* member, std::initializer_list<LateArg> args,
              AutoObject* result) {
  IDispatch* target = object.Dispatch();
  if (!target) throw EOleError(kNotAnObject);

  std::wstring name = AnsiToWide(member, std::strlen(member));
  LPOLESTR names[] = {&name[0]};
  DISPID dispid = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &dispid);
  if (hr == DISP_E_UNKNOWNNAME) {
    std::string text(sizeof kUnknownMember + std::strlen(member), '\0');
    text.resize(static_cast<std::size_t>(
        std::snprintf(&text[0], text.size(), kUnknownMember, member)));
    throw EOleError(text);
  }
  if (FAILED(hr)) throw EOleError(OleErrorText(hr));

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
  Bstr texts[kMaxArgs];
  VARIANT params[kMaxArgs];
  std::size_t i = 0;
  for (const LateArg& arg : args) {
    VARIANT& v = params[count - 1 - i];
    VariantInit(&v);
    switch (arg.kind) {
      case LateArg::Kind::kText:
        texts[i].Assign(arg.text, std::strlen(arg.text));
        v.vt = VT_BSTR;
        v.bstrVal = *texts[i].Address();
        break;
      case LateArg::Kind::kTextByRef:
        texts[i].Assign(arg.ref->data(), arg.ref->size());
        v.vt = VT_BSTR | VT_BYREF;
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
  WORD kind = (count == 0 && result) ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;

  ExceptionRecord record;
  hr = target->Invoke(dispid, IID_NULL, 0, kind, &block, resultSlot, &record, nullptr);
  if (hr == DISP_E_EXCEPTION) throw EOleError(ServerErrorText(record));
  if (FAILED(hr)) throw EOleError(OleErrorText(hr));

  i = 0;
  for (const LateArg& arg : args) {
    if (arg.kind == LateArg::Kind::kTextByRef) *arg.ref = texts[i].ToAnsi();
    ++i;
  }
}
