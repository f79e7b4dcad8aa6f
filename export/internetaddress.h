// The contact's Internet address: the e-mail address an entry is given is
// one a mail client can send to, where the contact's line holds one.
#pragma once
#include <string>

#include "export/columns.h"
#include "export/contact.h"

// One "@", no spaces, a dot after the "@", and not beginning with "/" nor
// with "IMCEAEX-" in any case (an Exchange name wrapped for SMTP).
bool IsInternetAddress(const std::string& text);

// A first address that is no Internet address and whose type is EX, or,
// where no type says so (Outlook 98 and 2000 write none), that begins with
// "/o=" in any case: an X.500 name of an Exchange directory. So is one that
// begins with "IMCEAEX-" in any case, whatever its type: such a name
// wrapped for SMTP.
bool IsExchangeAddress(const std::string& address, const std::string& type);

// The Internet address in parentheses at the end of an e-mail display
// name, as Outlook writes it ("Dane Ellis (dane.ellis@example.com)"), or
// an empty text.
std::string AddressInDisplayName(const std::string& displayName);

enum class AddressTaken {
  kAsExported,  // the first address, as the export holds it
  kFromLine,    // another of the line's addresses
  kNone,        // an Exchange address and no Internet address on the line
};

// Sets the record's address slot to the contact's Internet address. The
// first address stays, unless it is empty or an Exchange address: an empty
// one is replaced by the second address, else the third; an Exchange
// address by the address in the display name, else the second, else the
// third, and by none when none of them is an Internet address. A second or
// third address counts where its type is SMTP or empty (an export without
// type columns has none). `block` tells where the record holds them.
AddressTaken TakeInternetAddress(fieldtyp& record, const EmailBlockSlots& block);
