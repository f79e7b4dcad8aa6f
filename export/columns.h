// The columns of an Outlook 98 contacts export, by the record slot that the
// scanner fills from each: one name for every slot the program reads.
#pragma once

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
// The last slot the scanner fills; the record's later slots stay empty.
constexpr int kLastScanned = 75;

}  // namespace slots
