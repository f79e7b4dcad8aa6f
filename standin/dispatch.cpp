/*
 * Gives every object kind one IDispatch implementation. Members are found by name through
 * FindMember, their arguments are checked against the member table, and the call goes to Run. With
 * a journal, each GetIDsOfNames, Invoke and last Release writes one JSON line. The Invoke line is
 * begun before the call and finished with its HRESULT after it. Fault rules from the context can
 * hide a member at lookup, or at invoke refuse, fail, delay, end the process, rewrite by-reference
 * texts or replace an object result. A process-wide count of live objects calls a callback when it
 * falls to zero.
 */
#include "standin/dispatch.h"

#include <cwchar>
#include <new>

#include "standin/json.h"

namespace standin {
namespace {

// This count is changed only with Interlocked calls.
LONG gLive = 0;
void (*gLastObjectGone)() = nullptr;
// The exit code of a process ended by an exit rule.
const UINT kExitCode = 3;

const wchar_t kSource[] = L"Postvane";

// When the caller gave an EXCEPINFO, every field is first zeroed, then source, text and scode are
// set. DISP_E_EXCEPTION tells the client to read them.
HRESULT Refuse(EXCEPINFO* exception, const std::wstring& description) {
  if (exception) {
    *exception = EXCEPINFO();
    exception->bstrSource = SysAllocString(kSource);
    exception->bstrDescription =
        SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
    exception->scode = E_FAIL;
  }
  return DISP_E_EXCEPTION;
}

// A null BSTR leaves the Text as constructed, without asking SysStringLen about it.
Text TextOf(BSTR value) {
  Text text;
  if (value) {
    text.data = value;
    text.length = SysStringLen(value);
  }
  return text;
}

bool IsInteger(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Texts come as VT_BSTR, VT_BSTR|VT_BYREF, or, from script clients, as
// VT_VARIANT|VT_BYREF around either; integers as any integer type.
bool ReadArg(VARIANT& given, ArgType type, Arg& arg) {
  VARIANT* value = &given;
  // Only one level of by-reference VARIANT is unwrapped, and a null inner pointer is a type
  // mismatch.
  if (V_VT(value) == (VT_VARIANT | VT_BYREF)) {
    value = V_VARIANTREF(value);
    if (!value) return false;
  }
  if (type == ArgType::Text) {
    if (V_VT(value) == VT_BSTR) {
      arg.text = TextOf(V_BSTR(value));
      // ref is set only for a text the client passed by reference, directly or inside a
      // by-reference VARIANT. The Rewrite rule writes only through these.
      if (value != &given) arg.ref = &V_BSTR(value);
      return true;
    }
    if (V_VT(value) == (VT_BSTR | VT_BYREF) && V_BSTRREF(value)) {
      arg.text = TextOf(*V_BSTRREF(value));
      arg.ref = V_BSTRREF(value);
      return true;
    }
    return false;
  }
  // VT_I4 is read directly, without a copy.
  if (V_VT(value) == VT_I4) {
    arg.number = V_I4(value);
    return true;
  }
  VARIANT copy;
  VariantInit(&copy);
  // VariantCopyInd also follows VT_BYREF, and only integer types go on to be narrowed. A VT_I8 of
  // 2^31 fails the narrowing and is refused rather than wrapped, and a real or a text is refused
  // even where it would convert.
  bool ok = SUCCEEDED(VariantCopyInd(&copy, value)) && IsInteger(V_VT(&copy)) &&
            SUCCEEDED(VariantChangeType(&copy, &copy, 0, VT_I4));
  if (ok) arg.number = V_I4(&copy);
  // The copy is cleared on every path, since VariantCopyInd may have allocated.
  VariantClear(&copy);
  return ok;
}

// -- The journal's view of a call ------------------------------------------

std::string VtText(VARTYPE vt) {
  static const struct {
    VARTYPE vt;
    const char* name;
  } kNames[] = {
      {VT_EMPTY, "EMPTY"}, {VT_NULL, "NULL"},     {VT_I2, "I2"},        {VT_I4, "I4"},
      {VT_R4, "R4"},       {VT_R8, "R8"},         {VT_CY, "CY"},        {VT_DATE, "DATE"},
      {VT_BSTR, "BSTR"},   {VT_DISPATCH, "DISPATCH"}, {VT_ERROR, "ERROR"}, {VT_BOOL, "BOOL"},
      {VT_VARIANT, "VARIANT"}, {VT_UNKNOWN, "UNKNOWN"}, {VT_DECIMAL, "DECIMAL"}, {VT_I1, "I1"},
      {VT_UI1, "UI1"},     {VT_UI2, "UI2"},       {VT_UI4, "UI4"},      {VT_I8, "I8"},
      {VT_UI8, "UI8"},     {VT_INT, "INT"},       {VT_UINT, "UINT"},
  };
  // The base type is named, or written as its number when unlisted, and ARRAY and BYREF are
  // appended, so VT_BSTR|VT_BYREF gives "BSTR|BYREF".
  VARTYPE base = vt & VT_TYPEMASK;
  std::string text = std::to_string(base);
  for (const auto& known : kNames)
    if (known.vt == base) text = known.name;
  if (vt & VT_ARRAY) text += "|ARRAY";
  if (vt & VT_BYREF) text += "|BYREF";
  return text;
}

// A "value" key is written only for a text or an integer, and any other type shows just its vt. An
// integer is written as a signed 64-bit number, so a VT_UI8 above 2^63-1 fails the change and
// writes no value.
void AppendValue(std::string& line, VARIANT& value) {
  if (V_VT(&value) == VT_BSTR || (V_VT(&value) == (VT_BSTR | VT_BYREF) && V_BSTRREF(&value))) {
    BSTR given = V_VT(&value) == VT_BSTR ? V_BSTR(&value) : *V_BSTRREF(&value);
    AppendJsonKey(line, "value");
    // A null BSTR stands for an empty text too; the journal tells them apart.
    if (!given) {
      line += "null";
      return;
    }
    Text text = TextOf(given);
    AppendJsonText(line, text.data, text.length);
    return;
  }
  VARIANT copy;
  VariantInit(&copy);
  if (SUCCEEDED(VariantCopyInd(&copy, &value)) && IsInteger(V_VT(&copy)) &&
      SUCCEEDED(VariantChangeType(&copy, &copy, 0, VT_I8))) {
    AppendJsonKey(line, "value");
    line += std::to_string(V_I8(&copy));
  }
  VariantClear(&copy);
}

void AppendArg(std::string& line, VARIANT& arg) {
  line += "{\"vt\":\"" + VtText(V_VT(&arg)) + "\"";
  // A by-reference VARIANT shows its own vt and the inner one. A null inner pointer writes neither
  // the inner type nor a value.
  if (V_VT(&arg) == (VT_VARIANT | VT_BYREF)) {
    if (V_VARIANTREF(&arg)) {
      line += ",\"inner\":\"" + VtText(V_VT(V_VARIANTREF(&arg))) + "\"";
      AppendValue(line, *V_VARIANTREF(&arg));
    }
  } else {
    AppendValue(line, arg);
  }
  line += '}';
}

// The object is left open; callers append their keys and close it.
void StartLine(std::string& line, const char* call, Kind kind) {
  line = "{\"call\":\"";
  line += call;
  line += '"';
  AppendJsonKey(line, "object");
  line += '"';
  line += Utf8FromWide(KindName(kind));
  line += '"';
}

}  // namespace

// A compare-exchange of 0 with 0 changes nothing and returns the current value atomically.
LONG LiveObjects() { return InterlockedCompareExchange(&gLive, 0, 0); }

void OnLastObjectGone(void (*callback)()) { gLastObjectGone = callback; }

DispatchObject::DispatchObject(Kind kind, std::shared_ptr<Context> context)
    : context_(std::move(context)), kind_(kind) {
  InterlockedIncrement(&gLive);
}

DispatchObject::~DispatchObject() {
  // The callback runs inside the delete of whichever object takes the count to zero.
  if (InterlockedDecrement(&gLive) == 0 && gLastObjectGone) gLastObjectGone();
}

// Both interfaces return the same pointer, so the object has one identity.
HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return InterlockedIncrement(&refs_); }

// The last release is journalled, so that the order in which a client lets
// its objects go shows. The line goes through the object's own journal,
// which lives as long as the object, and nothing here waits on anything.
ULONG DispatchObject::Release() {
  // The journal line is written before delete this, which destroys context_ and may end the
  // journal.
  LONG refs = InterlockedDecrement(&refs_);
  if (refs == 0) {
    if (context_->journal) {
      try {
        std::string line;
        StartLine(line, "Release", kind_);
        context_->journal->Write(line + '}');
      } catch (const std::bad_alloc&) {
      }
    }
    delete this;
  }
  // The value returned is the local count, never read from the freed object.
  return refs;
}

// No type library: clients find members by name.
HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                      DISPID* ids) {
  // Any interface id but IID_NULL is refused.
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0) return E_INVALIDARG;
  HRESULT hr;
  try {
    hr = Lookup(names[0], &ids[0]);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  // Members take no named arguments.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    // Even when the first name was found, any extra name turns the whole result into
    // DISP_E_UNKNOWNNAME.
    hr = DISP_E_UNKNOWNNAME;
  }
  // The line records only the first name, as the client spelled it, with the final hr.
  if (context_->journal) {
    try {
      std::string line;
      StartLine(line, "GetIDsOfNames", kind_);
      AppendJsonKey(line, "member");
      const wchar_t* name = names[0] ? names[0] : L"";
      AppendJsonText(line, name, std::wcslen(name));
      AppendJsonKey(line, "hr");
      line += '"' + HresultText(hr) + "\"}";
      context_->journal->Write(std::move(line));
    } catch (const std::bad_alloc&) {
    }
  }
  return hr;
}

HRESULT DispatchObject::Lookup(const wchar_t* name, DISPID* id) {
  *id = DISPID_UNKNOWN;
  if (!name) return DISP_E_UNKNOWNNAME;
  std::size_t length = std::wcslen(name);
  int member = FindMember(kind_, name, length);
  if (member < 0) return DISP_E_UNKNOWNNAME;
  // A lookup rule hides an existing member, and the client gets the same answer as for an unknown
  // name.
  if (context_->faults && context_->faults->AtLookup(kind_, member)) return DISP_E_UNKNOWNNAME;
  // The client's spelling is kept only when journalling, so that Invoke can log the name as the
  // client wrote it.
  if (context_->journal) spelled_[member].assign(name, length);
  *id = member + 1;
  return S_OK;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  // A nonzero count with no array is refused before the journal reads the arguments.
  if (params && params->cArgs && !params->rgvarg) return E_INVALIDARG;
  // A DISPID outside 1..MemberCount is still journalled, as member null with its raw number, and
  // is answered DISP_E_MEMBERNOTFOUND.
  bool known = id >= 1 && static_cast<std::size_t>(id) <= MemberCount(kind_);
  std::size_t member = known ? id - 1 : 0;
  std::string line;
  try {
    if (context_->journal) {
      // The arguments as received, before any rewrite.
      StartLine(line, "Invoke", kind_);
      AppendJsonKey(line, "member");
      if (!known) {
        line += "null";
        AppendJsonKey(line, "dispid");
        line += std::to_string(id);
      } else {
        const std::wstring& spelled = spelled_[member];
        const wchar_t* name = spelled.empty() ? MemberAt(kind_, member).name : spelled.c_str();
        AppendJsonText(line, name, std::wcslen(name));
      }
      AppendJsonKey(line, "flags");
      line += std::to_string(flags);
      AppendJsonKey(line, "args");
      line += '[';
      for (UINT i = 0; params && i < params->cArgs; ++i) {
        if (i) line += ',';
        AppendArg(line, params->rgvarg[i]);
      }
      line += ']';
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory while building the line fails the call before Call, so a member never
    // runs without its line.
    return E_OUTOFMEMORY;
  }

  HRESULT hr;
  try {
    // No exception leaves Invoke: out of memory gives E_OUTOFMEMORY, and anything else gives
    // E_UNEXPECTED.
    hr = known ? Call(member, flags, params, result, exception, argError) : DISP_E_MEMBERNOTFOUND;
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  } catch (...) {
    hr = E_UNEXPECTED;
  }

  if (context_->journal) {
    try {
      AppendJsonKey(line, "hr");
      line += '"' + HresultText(hr) + "\"}";
      context_->journal->Write(std::move(line));
    } catch (const std::bad_alloc&) {
    }
  }
  return hr;
}

HRESULT DispatchObject::Call(std::size_t member, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT* argError) {
  // A property put is refused, since members are only called or read.
  if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_POINTER;
  if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
  const Member& m = MemberAt(kind_, member);
  // The count must match exactly, so no member has optional arguments.
  if (params->cArgs != m.argCount) return DISP_E_BADPARAMCOUNT;
  Arg args[kMaxArgs];
  for (std::size_t i = 0; i < m.argCount; ++i) {
    // rgvarg holds the arguments last first.
    UINT position = static_cast<UINT>(m.argCount - 1 - i);
    if (!ReadArg(params->rgvarg[position], m.args[i], args[i])) {
      if (argError) *argError = position;
      return DISP_E_TYPEMISMATCH;
    }
  }

  const FaultRule* fault = nullptr;
  if (context_->faults)
    fault = context_->faults->AtInvoke(kind_, member, m.argCount ? &args[0].text : nullptr);
  if (fault && fault->how == FaultHow::Error) {
    // An Error rule answers as a server exception, with its own text or one naming the member.
    return Refuse(exception,
                  fault->hasText ? fault->text : std::wstring(L"The server refused ") + m.name);
  }
  if (fault && fault->how == FaultHow::Hr) return fault->hr;
  // The process ends in the middle of the call, as a server that crashes.
  if (fault && fault->how == FaultHow::Exit) TerminateProcess(GetCurrentProcess(), kExitCode);
  // A Delay rule only waits, and then the member runs as usual.
  if (fault && fault->how == FaultHow::Delay) Sleep(fault->delayMs);

  IDispatch* object = nullptr;
  std::wstring refusal;
  HRESULT hr = Run(member, args, &object, refusal);
  // Run reports its own refusal with DISP_E_EXCEPTION and the text in refusal, which takes the
  // same path as an Error rule.
  if (hr == DISP_E_EXCEPTION) return Refuse(exception, refusal);
  if (FAILED(hr)) return hr;

  // The rewrite happens only after Run succeeded. Each by-reference text is replaced by the rule
  // text and the old BSTR freed, so the client sees its variable change.
  if (fault && fault->how == FaultHow::Rewrite) {
    for (std::size_t i = 0; i < m.argCount; ++i) {
      if (!args[i].ref) continue;
      BSTR text = SysAllocStringLen(fault->text.data(), static_cast<UINT>(fault->text.size()));
      if (!text) {
        // The object Run returned is released before failing, so its reference is not lost.
        if (object) object->Release();
        return E_OUTOFMEMORY;
      }
      SysFreeString(*args[i].ref);
      *args[i].ref = text;
    }
  }

  // NotObject drops the object and answers the integer 0, so a client expecting an object gets a
  // number.
  if (fault && fault->how == FaultHow::NotObject) {
    if (object) object->Release();
    if (result) {
      V_VT(result) = VT_I4;
      V_I4(result) = 0;
    }
  } else if (object) {
    // The reference from Run passes to the client, and is released when there is no result slot.
    if (result) {
      V_VT(result) = VT_DISPATCH;
      V_DISPATCH(result) = object;
    } else {
      object->Release();
    }
  }
  return S_OK;
}

}  // namespace standin
