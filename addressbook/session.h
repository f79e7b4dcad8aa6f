// The automation session with the mail client: the session object, the root
// account and the target book, held from one run to the next.
#pragma once
#include "addressbook/latecall.h"

extern AutoObject SessionObject;
extern AutoObject RootAccountObject;
extern AutoObject TargetBook;

// The address book that receives the contacts.
constexpr char kTargetBookName[] = "from Outlook";

// Each step throws EOleError on failure; the run decides what it catches.

// Creates the session object from the client's ProgID.
void CreateSessionObject();
// Logs in as the user the client runs as.
void LoginSession();
// Fetches the root account.
void GetRootAccount();
// Creates the target book in the root account's books collection.
void CreateTargetBook(AutoObject& books);
// Looks the target book up by name, after creating it failed.
void FindTargetBook(AutoObject& books);

// Releases the target book, the root account and the session object, in that order.
void ReleaseSession();
