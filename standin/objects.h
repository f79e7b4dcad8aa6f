// The object model: session, root account, books collection, address book,
// entries collection, entry and fields collection.
#pragma once

#include <windows.h>

namespace standin {

// Creates a session object, reading the environment anew.
HRESULT CreateSession(REFIID iid, void** object);

}  // namespace standin
