// The automation session with the mail client: the session object, the root
// account and the target book, held from one run to the next.
#pragma once
#include "addressbook/latecall.h"

// The address book that receives the contacts.
constexpr char kTargetBookName[] = "from Outlook";

struct Session {
  AutoObject SessionObject;
  AutoObject RootAccount;
  AutoObject TargetBook;

  // Releases the target book, the root account and the session object, in
  // that order.
  void Release();
};

// Each step throws EOleError on failure; the run decides what it catches.
// Every step replaces what it stores, releasing the object held before.

// Creates the session object from the client's ProgID.
void CreateSessionObject(Session& session);
// Logs in as the user the client runs as.
void LoginSession(Session& session);
// Fetches the root account.
void GetRootAccount(Session& session);
// Creates the target book in the root account's books collection.
void CreateTargetBook(Session& session, AutoObject& books);
// Looks the target book up by name, after creating it failed.
void FindTargetBook(Session& session, AutoObject& books);
