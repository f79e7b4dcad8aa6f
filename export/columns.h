// The columns of an Outlook 98 contacts export, by the record slot that the
// scanner fills from each: one name for every slot the program reads.
#pragma once
#include <array>

namespace slots {

constexpr int kTitle = 0;             // "Title" (Dr., Mr.)
constexpr int kFirstName = 1;
constexpr int kMiddleName = 2;
constexpr int kLastName = 3;
constexpr int kSuffix = 4;
constexpr int kCompany = 5;
constexpr int kDepartment = 6;
constexpr int kJobTitle = 7;
constexpr int kBusinessStreet = 8;
constexpr int kBusinessCity = 11;
constexpr int kBusinessState = 12;
constexpr int kBusinessPostalCode = 13;
constexpr int kBusinessCountry = 14;
constexpr int kBusinessFax = 30;
constexpr int kBusinessPhone = 31;
constexpr int kHomePhone = 37;
constexpr int kMobilePhone = 40;
// Only exports with a "Directory Server" column fill it; without one, the
// columns after it move up a slot.
constexpr int kDirectoryServer = 55;
constexpr int kEmail = 56;
constexpr int kOfficeLocation = 73;
constexpr int kOrganizationalId = 74;
// The last slot Outlook 98's line fills.
constexpr int kLastScanned = 75;
// The rest of the e-mail block, where a contact's Internet address may be
// found when its first address is none (export/internetaddress.h). Outlook
// 98's line holds some of these columns among those it fills slots from
// (the display name in slot 57, the second and third addresses in 58 and
// 60); any other export's go to these slots, which nothing else fills.
constexpr int kEmailType = 76;
constexpr int kEmailDisplayName = 77;
constexpr int kEmail2Address = 78;
constexpr int kEmail2Type = 79;
constexpr int kEmail3Address = 80;
constexpr int kEmail3Type = 81;

}  // namespace slots

// The slots the writer reads, with their columns' English names as Outlook
// writes them, and the column of each in a later Outlook's export (2000 and
// on, 92 columns). A later Outlook keeps the English order of its first 48
// columns in every language; the rest it sorts by their names in the
// language of the Outlook, so only the first 48 positions hold everywhere.
// Every other spelling of the names is in export/columnnames.h.
struct NamedColumn {
  int slot;
  const char* name;
  int laterColumn;
};

inline constexpr std::array kNamedColumns{
    NamedColumn{slots::kTitle, "Title", 0},
    NamedColumn{slots::kFirstName, "First Name", 1},
    NamedColumn{slots::kMiddleName, "Middle Name", 2},
    NamedColumn{slots::kLastName, "Last Name", 3},
    NamedColumn{slots::kSuffix, "Suffix", 4},
    NamedColumn{slots::kCompany, "Company", 5},
    NamedColumn{slots::kDepartment, "Department", 6},
    NamedColumn{slots::kJobTitle, "Job Title", 7},
    NamedColumn{slots::kBusinessStreet, "Business Street", 8},
    NamedColumn{slots::kBusinessCity, "Business City", 11},
    NamedColumn{slots::kBusinessState, "Business State", 12},
    NamedColumn{slots::kBusinessPostalCode, "Business Postal Code", 13},
    NamedColumn{slots::kBusinessCountry, "Business Country", 14},
    NamedColumn{slots::kBusinessFax, "Business Fax", 30},
    NamedColumn{slots::kBusinessPhone, "Business Phone", 31},
    NamedColumn{slots::kHomePhone, "Home Phone", 37},
    NamedColumn{slots::kMobilePhone, "Mobile Phone", 40},
    NamedColumn{slots::kEmail, "E-mail Address", 57},
    NamedColumn{slots::kOfficeLocation, "Office Location", 78},
    NamedColumn{slots::kOrganizationalId, "Organizational ID Number", 79},
};

// Where the record holds each column of a contact's e-mail block after the
// address: a slot, or -1 where the export has no such column.
struct EmailBlockSlots {
  int type = -1;         // "E-mail Type": SMTP, or EX for an Exchange address
  int displayName = -1;  // "E-mail Display Name", often "Name (address)"
  int address2 = -1;
  int type2 = -1;
  int address3 = -1;
  int type3 = -1;
};

// The columns of the e-mail block: the slot each is read into where the
// scan reads its column for no other slot; its place after "E-mail Address"
// in a later Outlook's export, in every language; and its column in
// Outlook 98's, with "Directory Server" (one less without), or -1: Outlook
// 98 has no type columns. Their names in every language are in
// export/columnnames.h.
struct EmailBlockColumn {
  int EmailBlockSlots::*part;
  int slot;
  int afterAddress;
  int outlook98Column;
};

inline constexpr std::array kEmailBlockColumns{
    EmailBlockColumn{&EmailBlockSlots::type, slots::kEmailType, 1, -1},
    EmailBlockColumn{&EmailBlockSlots::displayName, slots::kEmailDisplayName, 2, 57},
    EmailBlockColumn{&EmailBlockSlots::address2, slots::kEmail2Address, 3, 58},
    EmailBlockColumn{&EmailBlockSlots::type2, slots::kEmail2Type, 4, -1},
    EmailBlockColumn{&EmailBlockSlots::address3, slots::kEmail3Address, 6, 60},
    EmailBlockColumn{&EmailBlockSlots::type3, slots::kEmail3Type, 7, -1},
};

// The shapes of Outlook's exports, by their number of columns. Outlook 98's
// line has one value per slot of the record at most; a header of more
// columns is a later Outlook's. The line scanner reads 75 values of an
// Outlook 98 line: a header of fewer columns is not Outlook 98's.
constexpr int kMostOutlook98Columns = 87;
constexpr int kFewestOutlook98Columns = 75;
// A later Outlook's columns in the same order in every language: those
// before it, and the place of a slot among them is the English one.
constexpr int kLaterOutlookOrderedColumns = 48;
