#include "addressbook/latecall.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Plain ASCII is the same in every ANSI code page that Windows has (the
// single-byte ones, the double-byte ones, UTF-8): each byte below 0x80 is
// the UTF-16 unit of the same value. So ASCII text, most of what is sent, is
// widened and narrowed here directly, and only other text goes through the
// system's conversion.

// Widens the leading ASCII bytes of `text` into `wide`; answers how many.
// Eight at a time where the processor has SSE2 (every x86-64), the last eight
// overlapping the ones before.
std::size_t WidenAscii(const char* text, std::size_t length, wchar_t* wide) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (length >= 8) {
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
      const std::size_t at = length - i >= 8 ? i : length - 8;
      __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + at));
      if (_mm_movemask_epi8(bytes) & 0xFF) break;  // a byte of 0x80 or above
      _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + at), _mm_unpacklo_epi8(bytes, zero));
      i = at + 8;
      if (i == length) return length;
    }
  }
#endif
  for (; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) break;
    wide[i] = c;
  }
  return i;
}

// Narrows the leading ASCII units of `text` into `ansi`; answers how many.
std::size_t NarrowAscii(const wchar_t* text, std::size_t length, char* ansi) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (length >= 8) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (;;) {
      const std::size_t at = length - i >= 8 ? i : length - 8;
      __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero)) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(ansi + at), _mm_packus_epi16(units, zero));
      i = at + 8;
      if (i == length) return length;
    }
  }
#endif
  for (; i < length && text[i] < 0x80; ++i) ansi[i] = static_cast<char>(text[i]);
  return i;
}

// The most bytes that one UTF-16 unit becomes in the ANSI code page.
std::size_t AnsiBytesPerUnit() {
  static const std::size_t bytes = [] {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 4u;
  }();
  return bytes;
}

// Converts UTF-16 text into `ansi`, reusing its storage.
void AssignAnsi(std::string& ansi, const wchar_t* text, std::size_t length) {
  ansi.resize(length);
  if (NarrowAscii(text, length, &ansi[0]) == length) return;
  ansi.resize(length * AnsiBytesPerUnit());
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &ansi[0],
                              static_cast<int>(ansi.size()), nullptr, nullptr);
  if (n > 0) {
    ansi.resize(static_cast<std::size_t>(n));
    return;
  }
  ansi = WideToAnsi(text, length);
}

// An owned BSTR, freed on every path.
class Bstr {
 public:
  Bstr() = default;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { Free(); }

  // An empty text gives an empty BSTR, never a null one. No ANSI code page
  // makes more than one UTF-16 unit of a byte, so a BSTR of one unit per
  // byte takes any text in one pass.
  void Assign(const char* text, std::size_t length) {
    Free();
    const int bytes = static_cast<int>(length);
    value_ = Allocate(bytes);
    if (WidenAscii(text, length, value_) == length) return;
    int wide = MultiByteToWideChar(CP_ACP, 0, text, bytes, value_, bytes);
    if (wide == bytes) return;  // one unit per byte
    // A double-byte code page: measured, then converted at its length.
    Free();
    wide = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
    value_ = Allocate(wide);
    if (wide > 0) MultiByteToWideChar(CP_ACP, 0, text, bytes, value_, wide);
  }
  // The same for a text that ends at its NUL.
  void AssignText(const char* text) { Assign(text, std::strlen(text)); }
  BSTR* Address() { return &value_; }
  // Stores the text now held (the server may have replaced it) into `ansi`.
  void ToAnsi(std::string& ansi) const { AssignAnsi(ansi, value_, SysStringLen(value_)); }

 private:
  void Free() {
    if (value_) SysFreeString(value_);
    value_ = nullptr;
  }
  static BSTR Allocate(int units) {
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!text) throw std::bad_alloc();
    return text;
  }

  BSTR value_ = nullptr;
};

// The strings of an exception record, freed on every path.
struct ExceptionRecord : EXCEPINFO {
  ExceptionRecord() : EXCEPINFO() {}
  ~ExceptionRecord() {
    if (bstrSource) SysFreeString(bstrSource);
    if (bstrDescription) SysFreeString(bstrDescription);
    if (bstrHelpFile) SysFreeString(bstrHelpFile);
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

void OleCheck(HRESULT hr) {
  if (FAILED(hr)) throw EOleError(OleErrorText(hr));
}

void LateCall(const AutoObject& object, const wchar_t* member, std::initializer_list<LateArg> args,
              AutoObject* result) {
  IDispatch* target = object.Dispatch();
  if (!target) throw EOleError(kNotAnObject);

  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  DISPID dispid = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &dispid);
  if (hr == DISP_E_UNKNOWNNAME) {
    const std::string name = WideToAnsi(member, std::wcslen(member));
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
  Bstr texts[kMaxArgs];
  VARIANT params[kMaxArgs];
  std::size_t i = 0;
  for (const LateArg& arg : args) {
    VARIANT& v = params[count - 1 - i];
    v = VARIANT();
    switch (arg.kind) {
      case LateArg::Kind::kText:
        texts[i].AssignText(arg.text);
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
  OleCheck(hr);

  i = 0;
  for (const LateArg& arg : args) {
    if (arg.kind == LateArg::Kind::kTextByRef) texts[i].ToAnsi(*arg.ref);
    ++i;
  }
}
