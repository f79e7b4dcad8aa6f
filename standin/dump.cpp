// standin-dump [folder]: prints the stand-in's store as readable text, its
// books, their entries and the entries' fields. Without a folder it reads the
// profile the server would use (POSTVANE_HOME or %APPDATA%\Postvane).
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "standin/environment.h"
#include "standin/json.h"

namespace {

using standin::JsonValue;

// One field line of an entry, with its kind number and value text as read.
struct Field {
  std::wstring name;
  long long kind = 0;
  std::wstring value;
};

// Display name and e-mail from the entry's line, and its fields in file order.
struct Entry {
  std::wstring display;
  std::wstring email;
  std::vector<Field> fields;
};

// A book exists as soon as a book line or an entry line names it; `recorded` tells the two apart,
// and `entries` holds entry ids in file order.
struct Book {
  bool recorded = false;  // its own line was found
  std::wstring name;
  std::vector<long long> entries;
};

// Maps keyed by id, so Render lists books in ascending id order; `fields` counts accepted field
// lines, and `notUnderstood` counts lines that failed to parse or to be taken.
struct Contents {
  std::map<long long, Book> books;
  std::map<long long, Entry> entries;
  long long fields = 0;
  long long notUnderstood = 0;
};

// Reads in 64 KiB pieces until ReadFile succeeds with zero bytes; the sharing flags let it read a
// store another process holds open. False when the open or any read fails, even if some bytes were
// already appended.
bool ReadAll(const std::wstring& path, std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[1 << 16];
  DWORD got = 0;
  bool ok;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return ok;
}

// Only the first value under `key` is looked at; one of the wrong type counts as absent, so a line
// whose id is a text is rejected.
const JsonValue* Number(const std::vector<JsonValue>& values, const char* key) {
  const JsonValue* v = standin::FindJsonValue(values, key);
  return v && !v->isText ? v : nullptr;
}

const JsonValue* Text(const std::vector<JsonValue>& values, const char* key) {
  const JsonValue* v = standin::FindJsonValue(values, key);
  return v && v->isText ? v : nullptr;
}

// Takes one line; answers false when it is not a line of the store.
bool TakeLine(const std::vector<JsonValue>& values, Contents& contents) {
  // A line with no text "op", or with an op other than these three, is not understood.
  const JsonValue* op = Text(values, "op");
  if (!op) return false;
  if (op->text == L"book") {
    const JsonValue *id = Number(values, "book"), *name = Text(values, "name");
    if (!id || !name) return false;
    // operator[] creates the book when an entry line named it first; a repeated book line replaces
    // the name.
    Book& book = contents.books[id->number];
    book.recorded = true;
    book.name = name->text;
    return true;
  }
  if (op->text == L"entry") {
    const JsonValue *book = Number(values, "book"), *id = Number(values, "entry");
    const JsonValue *display = Text(values, "display"), *email = Text(values, "email");
    if (!book || !id || !display || !email) return false;
    // A repeated entry id replaces the display and e-mail, while the push below adds the id to its
    // book again, so Render prints it twice with the latest text.
    Entry& entry = contents.entries[id->number];
    entry.display = display->text;
    entry.email = email->text;
    contents.books[book->number].entries.push_back(id->number);
    return true;
  }
  if (op->text == L"field") {
    const JsonValue *id = Number(values, "entry"), *name = Text(values, "name");
    const JsonValue *kind = Number(values, "kind"), *value = Text(values, "value");
    if (!id || !name || !kind || !value) return false;
    // A field is accepted only after its entry's line; a field line that comes before it counts as
    // not understood.
    auto entry = contents.entries.find(id->number);
    if (entry == contents.entries.end()) return false;
    entry->second.fields.push_back({name->text, kind->number, value->text});
    ++contents.fields;
    return true;
  }
  return false;
}

std::string Quoted(const std::wstring& text) {
  std::string out;
  standin::AppendJsonText(out, text.data(), text.size());
  return out;
}

// For example, 1 gives "1 book" and 0 gives "0 books".
std::string Plural(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Render(const Contents& contents) {
  std::string out;
  for (const auto& [id, book] : contents.books) {
    out += "Book " + std::to_string(id) + " ";
    out += book.recorded ? Quoted(book.name) : std::string("(not recorded)");
    out += '\n';
    for (long long entryId : book.entries) {
      // at() always finds the id, since TakeLine adds it to a book list only in the branch that
      // also inserts the entry.
      const Entry& entry = contents.entries.at(entryId);
      out += "  Entry " + std::to_string(entryId) + " " + Quoted(entry.display) + ", e-mail " +
             Quoted(entry.email) + "\n";
      for (const Field& field : entry.fields) {
        out += "    " + standin::Utf8FromWide(field.name);
        // Kind 1 is printed bare; any other kind is shown in brackets.
        if (field.kind != 1) out += " (kind " + std::to_string(field.kind) + ")";
        out += " = " + Quoted(field.value) + "\n";
      }
    }
  }
  // The entry count is distinct entry ids, so a repeated entry counts once here although it is
  // listed twice.
  out += Plural(static_cast<long long>(contents.books.size()), "book", "books") + ", " +
         Plural(static_cast<long long>(contents.entries.size()), "entry", "entries") + ", " +
         Plural(contents.fields, "field", "fields");
  if (contents.notUnderstood)
    out += "; " + Plural(contents.notUnderstood, "line", "lines") + " not understood";
  out += '\n';
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // A folder given on the command line replaces the profile; further arguments are ignored.
  std::wstring folder = argc > 1 ? argv[1] : standin::ProfileFolder();
  std::wstring path = standin::StorePath(folder);
  std::string bytes;
  if (!ReadAll(path, bytes)) {
    std::fprintf(stderr, "standin-dump: cannot read %s\n", standin::Utf8FromWide(path).c_str());
    return 1;
  }

  Contents contents;
  std::vector<JsonValue> values;
  std::size_t start = 0;
  // Splits on '\n'; a '\r' before it stays in the line, where ParseJsonLine skips it as trailing
  // space. A last line without '\n' ends at the buffer's end, and empty lines are passed over
  // without being counted.
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const char* line = bytes.data() + start;
    std::size_t length = end - start;
    start = end + 1;
    if (length == 0) continue;
    if (!standin::ParseJsonLine(line, line + length, values) || !TakeLine(values, contents))
      ++contents.notUnderstood;
  }

  std::string text = Render(contents);
  // UTF-8 as it is, with plain line ends, whether to a console or a pipe.
  SetConsoleOutputCP(CP_UTF8);
  DWORD written = 0;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // WriteFile sends the bytes with no text translation; the exit code is 1 when it fails.
  return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ? 0 : 1;
}
