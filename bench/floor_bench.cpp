// The floor of the conversion: the automation calls that posting a contact
// requires and nothing else. It opens a session on the stand-in mail client
// as the run does, then per contact makes the same 36 name look-ups and
// calls (AddressBookEntries, Add, 17 times Fields and add) with arguments
// made once, before the clock starts. Prints seconds and contacts per second.
//
//   floor-bench CONTACTS
#include <windows.h>
#include <ole2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr)) return;
  std::fprintf(stderr, "floor-bench: %s failed: %08lX\n", what, static_cast<unsigned long>(hr));
  std::exit(1);
}

// One late-bound call with everything made ready: the name looked up, the
// call made, the result (if asked for) handed back.
IDispatch* Call(IDispatch* object, const wchar_t* member, VARIANT* args, UINT count, bool wantResult) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  DISPID id = DISPID_UNKNOWN;
  Check(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "GetIDsOfNames");
  DISPPARAMS block = {args, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  WORD kind = (count == 0 && wantResult) ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;
  Check(object->Invoke(id, IID_NULL, 0, kind, &block, wantResult ? &result : nullptr, &exception,
                       nullptr),
        "Invoke");
  if (!wantResult) return nullptr;
  if (V_VT(&result) != VT_DISPATCH || !V_DISPATCH(&result)) Check(E_UNEXPECTED, "result");
  return V_DISPATCH(&result);
}

IDispatch* Get(IDispatch* object, const wchar_t* member) { return Call(object, member, nullptr, 0, true); }

VARIANT TextRef(BSTR* text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&v) = text;
  return v;
}

// The fields of a contact as the run sends them: name and value.
struct Field {
  const wchar_t* name;
  const wchar_t* value;
};
const Field kFields[17] = {
    {L"Title", L"Consultant"},
    {L"First Name", L"Fran\u00e7oise"},
    {L"Last Name", L"M\u00fcller"},
    {L"Organization", L"R\u00e9seaux Unis SA"},
    {L"Department", L"Marketing"},
    {L"Address", L"117 Bahnhofstra\u00dfeSuite 42"},
    {L"City", L"Z\u00fcrich"},
    {L"State", L"ZH"},
    {L"ZIP Code", L"8001"},
    {L"Country", L"Switzerland"},
    {L"Office Phone Number", L"+41 (044) 555-0123"},
    {L"Phone Number", L"+41 (044) 555-0123"},
    {L"Fax Number", L""},
    {L"Cellular Phone Number", L"+41 (079) 555-0199"},
    {L"Employee ID", L"E01234"},
    {L"Home Phone Number", L""},
    {L"Mail Stop", L"MS 12"},
};

// The processor time this process has used so far, user and system.
double ProcessorSeconds() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::atol(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: floor-bench CONTACTS\n");
    return 2;
  }
  const long contacts = std::atol(argv[1]);
  Check(CoInitialize(nullptr), "CoInitialize");

  // Every argument made once.
  BSTR display = SysAllocString(L"Dr. Fran\u00e7oise M\u00fcller");
  BSTR email = SysAllocString(L"francoise.muller1234@example.com");
  BSTR bookName = SysAllocString(L"from Outlook");
  BSTR names[17], values[17];
  for (int i = 0; i < 17; ++i) {
    names[i] = SysAllocString(kFields[i].name);
    values[i] = SysAllocString(kFields[i].value);
  }
  // Parameter blocks hold the last argument first.
  VARIANT addArgs[2] = {TextRef(&email), TextRef(&display)};
  VARIANT fieldArgs[17][3];
  for (int i = 0; i < 17; ++i) {
    fieldArgs[i][0] = TextRef(&values[i]);
    VariantInit(&fieldArgs[i][1]);
    V_VT(&fieldArgs[i][1]) = VT_I4;
    V_I4(&fieldArgs[i][1]) = 1;
    VariantInit(&fieldArgs[i][2]);
    V_VT(&fieldArgs[i][2]) = VT_BSTR;
    V_BSTR(&fieldArgs[i][2]) = names[i];
  }
  VARIANT bookArg;
  VariantInit(&bookArg);
  V_VT(&bookArg) = VT_BSTR;
  V_BSTR(&bookArg) = bookName;

  auto start = std::chrono::steady_clock::now();
  double cpuStart = ProcessorSeconds();
  CLSID clsid;
  Check(CLSIDFromProgID(L"BrennicWorkmeshSession", &clsid), "CLSIDFromProgID");
  IDispatch* session = nullptr;
  Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                         reinterpret_cast<void**>(&session)),
        "CoCreateInstance");
  Call(session, L"Login", nullptr, 0, false);
  IDispatch* account = Get(session, L"RootAccount");
  IDispatch* books = Get(account, L"AddressBooks");
  IDispatch* book = Call(books, L"Add", &bookArg, 1, true);
  books->Release();

  for (long n = 0; n < contacts; ++n) {
    IDispatch* entries = Get(book, L"AddressBookEntries");
    IDispatch* entry = Call(entries, L"Add", addArgs, 2, true);
    entries->Release();
    for (int i = 0; i < 17; ++i) {
      IDispatch* fields = Get(entry, L"Fields");
      Call(fields, L"add", fieldArgs[i], 3, false);
      fields->Release();
    }
    entry->Release();
  }
  book->Release();
  account->Release();
  session->Release();
  auto stop = std::chrono::steady_clock::now();
  double cpu = ProcessorSeconds() - cpuStart;

  double seconds = std::chrono::duration<double>(stop - start).count();
  std::printf("seconds %.6f cpu %.6f contacts %ld per-second %.0f\n", seconds, cpu, contacts,
              contacts / seconds);
  SysFreeString(display);
  SysFreeString(email);
  SysFreeString(bookName);
  for (int i = 0; i < 17; ++i) {
    SysFreeString(names[i]);
    SysFreeString(values[i]);
  }
  CoUninitialize();
  return 0;
}
