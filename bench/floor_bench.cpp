// The floor of the conversion: the automation calls that posting a contact
// requires and nothing else. Before the clock starts it reads the export as
// the run would (copy pass, line reader, scanner) and makes every argument
// of every call: the same texts the run sends. Then it opens a session on
// the stand-in mail client as the run does, and per contact makes the same
// 36 name look-ups and calls (AddressBookEntries, Add, 17 times Fields and
// add). Prints seconds and contacts per second, and whether the stand-in ran
// in this process or as a local server (CoCreateInstance takes either).
//
//   floor-bench EXPORT [--prepare-only]
//
// --prepare-only stops once the arguments are made: for instruction counts
// of the calls alone, as the difference of the two runs.
#include <windows.h>
#include <ole2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "addressbook/displayname.h"
#include "bench/benchutil.h"
#include "conversion/foldertext.h"
#include "conversion/copypass.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"
#include "platform/bytefile.h"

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

BSTR ToBstr(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide, n);
  return wide;
}

// One contact's texts as the run sends them.
struct Contact {
  BSTR display;
  BSTR email;
  BSTR values[kFieldMap.size()];
};

// The contacts of the export, read as the run reads them, through a scratch
// file of the floor's own beside it.
std::vector<Contact> ReadContacts(const std::string& exportPath) {
  const std::string scratchPath = FolderText(exportPath) + "\\floor.cvt";
  platform::ByteFile from, to;
  from.Reset(exportPath);
  to.Rewrite(scratchPath);
  const CopyPassResult copy = CopyDroppingQuotedLineBreaks(from, to);
  to.Close();
  from.Close();

  struct Collecting : ImportSink {
    void Converting(bool) override {}
    bool Post(fieldtyp& record) override {
      Contact c;
      c.display = ToBstr(DisplayName(record));
      c.email = ToBstr(record[kEmailSlot]);
      for (std::size_t i = 0; i < kFieldMap.size(); ++i) c.values[i] = ToBstr(record[kFieldMap[i].slot]);
      contacts.push_back(c);
      return true;
    }
    std::vector<Contact> contacts;
  } collecting;
  fieldtyp fieldrec;
  RunLosses losses(copy);
  bool dirServer = false;
  const ImportEnd end = ImportLines(scratchPath, copy, fieldrec, dirServer, losses, collecting);
  DeleteFileA(scratchPath.c_str());
  if (end != ImportEnd::kRead) {
    std::fprintf(stderr, "floor-bench: cannot read %s\n", exportPath.c_str());
    std::exit(1);
  }
  return collecting.contacts;
}

}  // namespace

int main(int argc, char** argv) {
  const bool prepareOnly = argc == 3 && std::string(argv[2]) == "--prepare-only";
  if (argc != 2 && !prepareOnly) {
    std::fprintf(stderr, "usage: floor-bench EXPORT [--prepare-only]\n");
    return 2;
  }
  Check(CoInitialize(nullptr), "CoInitialize");

  // Every argument made before the clock starts.
  std::vector<Contact> contacts = ReadContacts(argv[1]);
  BSTR bookName = SysAllocString(L"from Outlook");
  BSTR names[kFieldMap.size()];
  for (std::size_t i = 0; i < kFieldMap.size(); ++i)
    names[i] = SysAllocStringLen(kFieldMap[i].name, static_cast<UINT>(kFieldMap[i].nameLength));
  VARIANT bookArg;
  VariantInit(&bookArg);
  V_VT(&bookArg) = VT_BSTR;
  V_BSTR(&bookArg) = bookName;
  // Parameter blocks hold the last argument first.
  VARIANT addArgs[2];
  VARIANT fieldArgs[3];
  VariantInit(&fieldArgs[1]);
  V_VT(&fieldArgs[1]) = VT_I4;
  V_I4(&fieldArgs[1]) = 1;
  VariantInit(&fieldArgs[2]);
  V_VT(&fieldArgs[2]) = VT_BSTR;

  if (prepareOnly) return 0;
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

  for (Contact& c : contacts) {
    IDispatch* entries = Get(book, L"AddressBookEntries");
    addArgs[0] = TextRef(&c.email);
    addArgs[1] = TextRef(&c.display);
    IDispatch* entry = Call(entries, L"Add", addArgs, 2, true);
    entries->Release();
    for (std::size_t i = 0; i < kFieldMap.size(); ++i) {
      IDispatch* fields = Get(entry, L"Fields");
      fieldArgs[0] = TextRef(&c.values[i]);
      V_BSTR(&fieldArgs[2]) = names[i];
      Call(fields, L"add", fieldArgs, 3, false);
      fields->Release();
    }
    entry->Release();
  }
  book->Release();
  account->Release();
  session->Release();
  auto stop = std::chrono::steady_clock::now();
  double cpu = ProcessorSeconds() - cpuStart;
  const char* server = StandinServerKind();

  double seconds = std::chrono::duration<double>(stop - start).count();
  std::printf("seconds %.6f cpu %.6f contacts %zu per-second %.0f server %s\n", seconds, cpu,
              contacts.size(), static_cast<double>(contacts.size()) / seconds, server);
  for (Contact& c : contacts) {
    SysFreeString(c.display);
    SysFreeString(c.email);
    for (BSTR value : c.values) SysFreeString(value);
  }
  SysFreeString(bookName);
  for (BSTR name : names) SysFreeString(name);
  CoUninitialize();
  return 0;
}
