// Posting one contact: an entry of the target book with the contact's
// display name and e-mail address, then its named fields.
#pragma once
#include "addressbook/latecall.h"
#include "export/contact.h"

// Posts `record` into `book`; its texts are in `codePage` (the ANSI code
// page, or UTF-8). Creating the entry throws EOleError on failure. A field
// the server refuses ends that entry's fields; the entry stays. Answers
// whether every field was set. By-reference texts come back into the record
// as the server left them.
bool PostToPV(fieldtyp& record, const AutoObject& book, UINT codePage = CP_ACP);
