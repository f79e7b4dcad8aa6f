/*
 * Opens the session with the mail client one step at a time: the session object is created from
 * its ProgID, then logged in, then asked for its root account, and the target book is either
 * created in or looked up from the root account's books collection, which the caller's holder
 * receives.
 */
#include "addressbook/session.h"

namespace {
const wchar_t kProgId[] = L"BrennicWorkmeshSession";
}

void CreateSessionObject(Session& session) {
  CLSID clsid;
  OleCheck(CLSIDFromProgID(kProgId, &clsid));
  IDispatch* object = nullptr;
  // The reference CoCreateInstance returns is handed to the holder, which releases it when it is
  // cleared or replaced.
  OleCheck(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            IID_IDispatch, reinterpret_cast<void**>(&object)));
  session.SessionObject.Attach(object);
}

void LoginSession(Session& session) { LateCall(session.SessionObject, L"Login", {}, nullptr); }

void GetRootAccount(Session& session) {
  LateCall(session.SessionObject, L"RootAccount", {}, &session.RootAccount);
}

void CreateTargetBook(Session& session, AutoObject& books) {
  LateCall(session.RootAccount, L"AddressBooks", {}, &books);
  LateCall(books, L"Add", {LateArg::Text(kTargetBookName)}, &session.TargetBook);
}

void FindTargetBook(Session& session, AutoObject& books) {
  LateCall(session.RootAccount, L"AddressBooks", {}, &books);
  LateCall(books, L"item", {LateArg::Text(kTargetBookName)}, &session.TargetBook);
}

// The objects obtained later are released first, and the session object last.
void Session::Release() {
  TargetBook.Clear();
  RootAccount.Clear();
  SessionObject.Clear();
}
