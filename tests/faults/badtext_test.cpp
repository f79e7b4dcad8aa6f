// Export text the conversion does not expect: bytes with no character in the
// ANSI code page, NUL bytes inside values, values of a megabyte. The contact
// is posted without a crash, and the mail client stores exactly the text the
// conversion handed over: the ANSI bytes turned into UTF-16 by the code page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "addressbook/fieldmap.h"
#include "tests/faults/driven.h"
#include "tests/support/files.h"
#include "tests/support/json.h"
#include "tests/support/outlook.h"
#include "tests/support/usertexts.h"

namespace faults {
namespace {

using namespace column;

// What the mail client should hold for ANSI bytes, as the UTF-8 of its store.
std::string SentAsUtf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &utf8[0], m, nullptr, nullptr);
  return utf8;
}

std::string Megabyte() {
  std::string value;
  while (value.size() < (1u << 20)) value += "Stra\xDF" "e \x80 \x81, ";
  return value;
}

struct BadValue {
  const char* what;
  int column;
  const char* field;  // where the value is stored; "display" and "email" for the entry's own
  std::string value;
  std::string stored;  // the ANSI bytes the value should arrive as
};

TEST(BadText, IsPostedAsTheConversionGaveIt) {
  const std::vector<BadValue> values = {
      {"no character in code page 1252", kDepartment, "Department", "Ab\x81\x8D\x8F\x90\x9Dz", "Ab\x81\x8D\x8F\x90\x9Dz"},
      {"NUL bytes inside", kCity, "City", std::string("Nul\0in\0side", 11), std::string("Nul\0in\0side", 11)},
      {"a value of 1 MiB", kCompany, "Organization", Megabyte(), Megabyte()},
      {"an undefined byte in the name", kFirst, "display", "\x81nn", " \x81nn \x90x"},
      {"... and the last name", kLast, "Last Name", "\x90x", "\x90x"},
      {"an undefined byte in the address", kEmail, "email", "a\x8D@example.com", "a\x8D@example.com"},
      {"NUL as the whole value", kState, "State", std::string(1, '\0'), std::string(1, '\0')},
  };
  std::map<int, std::string> columns;
  for (const BadValue& v : values) columns[v.column] = v.value;
  const std::string bytes = OutlookHeader() + "\r\n" + OutlookLine(columns) + "\r\n";

  const std::string folder = NewTempFolder("badtext");
  const std::string exportPath = folder + "\\contacts.csv";
  WriteBytes(exportPath, bytes);
  {
    DrivenProgram program(folder, "");
    ASSERT_TRUE(program.Started());
    RunEnd run = program.Convert(exportPath);
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.caption, usertext::kDone);
    DWORD exitCode = 1;
    ASSERT_TRUE(program.Close(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(program.LiveAtDetach(), 0);
    EXPECT_EQ(ReadBytes(exportPath), bytes);

    // The store as the mail client wrote it, UTF-8 in JSON.
    std::string display, email;
    std::map<std::string, std::string> fields;
    int entries = 0;
    for (const Json& line : ReadJsonLines(program.Home() + "\\store.jsonl")) {
      if (line["op"].text == "entry") {
        ++entries;
        display = line["display"].text;
        email = line["email"].text;
      } else if (line["op"].text == "field") {
        fields[line["name"].text] = line["value"].text;
      }
    }
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(fields.size(), kFieldCount);
    for (const BadValue& v : values) {
      SCOPED_TRACE(v.what);
      std::string field = v.field;
      const std::string& got = field == "display" ? display : field == "email" ? email : fields[field];
      EXPECT_TRUE(got == SentAsUtf8(v.stored)) << "stored " << got.size() << " bytes, sent "
                                               << SentAsUtf8(v.stored).size();
    }
  }
  RemoveTree(folder);
}

}  // namespace
}  // namespace faults
