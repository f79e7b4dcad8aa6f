// What the stand-in mail client holds: its store, read back as books and
// entries with their fields, texts in the ANSI code page as Cardferry sent them
// or, when asked for, in UTF-8 as the mail client was given them.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

struct StoredEntry {
  int id = 0;
  int book = 0;
  std::string display;
  std::string email;
  std::vector<std::pair<std::string, std::string>> fields;  // in the order set

  // The value of the field of that name, or "<unset>".
  std::string Field(const std::string& name) const;
};

struct Store {
  std::map<int, std::string> books;  // id -> name
  std::vector<StoredEntry> entries;

  // The entries of the books of that name.
  std::vector<StoredEntry> EntriesOf(const std::string& bookName) const;
};

// How the store's texts are handed back: converted to the ANSI code page, or
// kept in UTF-8 as the stand-in wrote them (for what the code page lacks).
enum class StoreTexts { Ansi, Utf8 };

// The store in `homeFolder`; empty when there is none yet.
Store ReadStore(const std::string& homeFolder, StoreTexts texts = StoreTexts::Ansi);

std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
