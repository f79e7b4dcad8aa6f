// Posting one contact: an entry of the target book with the contact's
// display name and e-mail address, then its named fields.
#pragma once
#include "addressbook/fieldmap.h"
#include "addressbook/latecall.h"
#include "export/contact.h"

// The field names as the server is sent them, one BSTR for each row of the
// field map, made once for a run and sent by value to every entry. A server
// neither changes nor frees a text it is given by value, so the same BSTR
// serves every contact: making and freeing 17 of them for each contact cost
// more than all of the program's reading and scanning. Throws std::bad_alloc
// when there is no memory for them.
class FieldNames {
 public:
  FieldNames();
  FieldNames(const FieldNames&) = delete;
  FieldNames& operator=(const FieldNames&) = delete;

  BSTR operator[](std::size_t row) const { return names_[row].Value(); }

 private:
  Bstr names_[kFieldCount];
};

// Posts `record` into `book`; its texts are in `codePage` (the ANSI code
// page, or UTF-8). Creating the entry throws EOleError on failure. A field
// the server refuses ends that entry's fields; the entry stays. Answers
// whether every field was set. By-reference texts come back into the record
// as the server left them.
bool PostToPV(fieldtyp& record, const AutoObject& book, const FieldNames& names, UINT codePage = CP_ACP);
