#include "addressbook/session.h"

AutoObject SessionObject;
AutoObject RootAccountObject;
AutoObject TargetBook;

namespace {
const wchar_t kProgId[] = L"BrennicWorkmeshSession";
}

void CreateSessionObject() {
  CLSID clsid;
  OleCheck(CLSIDFromProgID(kProgId, &clsid));
  IDispatch* session = nullptr;
  OleCheck(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IDispatch, reinterpret_cast<void**>(&session)));
  SessionObject.Attach(session);
}

void LoginSession() { LateCall(SessionObject, L"Login", {}, nullptr); }

void GetRootAccount() { LateCall(SessionObject, L"RootAccount", {}, &RootAccountObject); }

void CreateTargetBook(AutoObject& books) {
  LateCall(RootAccountObject, L"AddressBooks", {}, &books);
  LateCall(books, L"Add", {LateArg::Text(kTargetBookName)}, &TargetBook);
}

void FindTargetBook(AutoObject& books) {
  LateCall(RootAccountObject, L"AddressBooks", {}, &books);
  LateCall(books, L"item", {LateArg::Text(kTargetBookName)}, &TargetBook);
}

void ReleaseSession() {
  TargetBook.Clear();
  RootAccountObject.Clear();
  SessionObject.Clear();
}
