// The display name an entry gets from the first five slots of a contact.
#include <gtest/gtest.h>

#include "addressbook/displayname.h"
#include "export/contact.h"

namespace {

struct NameCase {
  const char* slots[5];
  const char* displayName;
};

TEST(DisplayName, FromTheFirstFiveSlots) {
  const NameCase cases[] = {
      {{"Dr.", "Ann", "", "Lee", ""}, "Dr. Ann Lee"},
      {{"", "Ann", "B.", "Lee", "Jr."}, " Ann B. Lee Jr."},
      {{"Mr.", "Al", "", "", "Jr."}, "Mr. Al  Jr."},
      {{"", "", "", "Lee", ""}, "  Lee"},
      {{"", "", "", "", ""}, "  "},
      {{" Dr. ", "Ann", " ", "Lee ", " III"}, " Dr.  Ann   Lee   III"},
  };
  for (const NameCase& c : cases) {
    fieldtyp record;
    for (int slot = 0; slot < 5; ++slot) record[slot] = c.slots[slot];
    record[5] = "Acme";  // later slots play no part
    EXPECT_EQ(DisplayName(record), c.displayName);
  }
}

}  // namespace
