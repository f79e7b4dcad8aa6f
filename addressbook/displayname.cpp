#include "addressbook/displayname.h"

std::string DisplayName(const fieldtyp& record) {
  const std::string& title = record[slots::kTitle];
  const std::string& first = record[slots::kFirstName];
  const std::string& middle = record[slots::kMiddleName];
  const std::string& last = record[slots::kLastName];
  const std::string& suffix = record[slots::kSuffix];
  std::string name;
  name.reserve(title.size() + first.size() + middle.size() + last.size() + suffix.size() + 4);
  // The title and the first name are always followed by a space, even when empty.
  name.append(title).append(1, ' ').append(first).append(1, ' ');
  if (!middle.empty()) name.append(middle).append(1, ' ');
  name.append(last);
  if (!suffix.empty()) name.append(1, ' ').append(suffix);
  return name;
}
