#include "addressbook/displayname.h"

std::string DisplayName(const fieldtyp& record) {
  const std::string& title = record[slots::kTitle];
  const std::string& first = record[slots::kFirstName];
  const std::string& middle = record[slots::kMiddleName];
  const std::string& last = record[slots::kLastName];
  const std::string& suffix = record[slots::kSuffix];
  // The title and the first name are always followed by a space, even when empty.
  std::string name = title + ' ' + first + ' ';
  if (!middle.empty()) name += middle + ' ';
  name += last;
  if (!suffix.empty()) name += ' ' + suffix;
  return name;
}
