#include "tests/support/store.h"

#include <windows.h>

#include "tests/support/json.h"

namespace {

// Each Win32 call runs twice, first with no buffer to learn the length, then to fill a buffer of
// it; lengths count only the text's own characters, so no terminator is added.
std::string Convert(const std::string& text, UINT from, UINT to) {
  // Win32 conversions treat a zero length as a failure, so an empty text is handed back as it is.
  if (text.empty()) return text;
  int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  int m = WideCharToMultiByte(to, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(m), '\0');
  WideCharToMultiByte(to, 0, wide.data(), n, &out[0], m, nullptr, nullptr);
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, CP_UTF8, CP_ACP); }
std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, CP_ACP, CP_UTF8); }

// The first pair with the name wins; "<unset>" tells a missing field from one set to "".
std::string StoredEntry::Field(const std::string& name) const {
  for (const auto& f : fields)
    if (f.first == name) return f.second;
  return "<unset>";
}

std::vector<StoredEntry> Store::EntriesOf(const std::string& bookName) const {
  std::vector<StoredEntry> found;
  for (const StoredEntry& e : entries) {
    // Matching is by name, so entries of every book with that name are found; an entry whose book
    // id has no book line is left out.
    auto book = books.find(e.book);
    if (book != books.end() && book->second == bookName) found.push_back(e);
  }
  return found;
}

Store ReadStore(const std::string& homeFolder, StoreTexts texts) {
  auto text = [texts](const std::string& utf8) {
    return texts == StoreTexts::Utf8 ? utf8 : Utf8ToAnsi(utf8);
  };
  Store store;
  for (const Json& line : ReadJsonLines(homeFolder + "\\store.jsonl")) {
    const std::string op = line["op"].text;
    if (op == "book") {
      // A later book line with the same id replaces the name.
      store.books[line["book"].Int()] = text(line["name"].text);
    } else if (op == "entry") {
      StoredEntry e;
      e.id = line["entry"].Int();
      e.book = line["book"].Int();
      e.display = text(line["display"].text);
      e.email = text(line["email"].text);
      store.entries.push_back(e);
    } else if (op == "field") {
      // The field goes to every entry already read with that id; one read before its entry, or for
      // an unknown id, is dropped.
      for (StoredEntry& e : store.entries)
        if (e.id == line["entry"].Int())
          e.fields.emplace_back(text(line["name"].text), text(line["value"].text));
    }
  }
  return store;
}
