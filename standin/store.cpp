#include "standin/store.h"

#include <cstring>
#include <vector>

#include "standin/environment.h"
#include "standin/json.h"

namespace standin {
namespace {

std::mutex gOpenMutex;
std::vector<std::pair<std::wstring, std::weak_ptr<Store>>> gOpenStores;

// Creates the folder and any missing parents; true when it is there.
bool MakeFolder(const std::wstring& folder) {
  for (std::size_t i = 1; i < folder.size(); ++i) {
    bool separator = folder[i] == L'\\' || folder[i] == L'/';
    if (separator && folder[i - 1] != L':' && folder[i - 1] != L'\\' && folder[i - 1] != L'/')
      CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The full path, upper-cased, so that two spellings of one folder meet.
std::wstring FolderKey(const std::wstring& folder) {
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
  std::wstring key = (length > 0 && length < MAX_PATH * 4) ? std::wstring(full, length) : folder;
  while (key.size() > 3 && (key.back() == L'\\' || key.back() == L'/')) key.pop_back();
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

std::wstring ToString(Text text) { return std::wstring(text.data, text.length); }

void AppendText(std::string& line, const char* key, Text text) {
  AppendJsonKey(line, key);
  AppendJsonText(line, text.data, text.length);
}

void AppendNumber(std::string& line, const char* key, long number) {
  AppendJsonKey(line, key);
  line += std::to_string(number);
}

}  // namespace

std::shared_ptr<Store> Store::Open(const std::wstring& folder, std::wstring& why) {
  if (folder.empty() || !MakeFolder(folder)) {
    why = L"Cannot open the Postvane profile folder \"" + folder + L"\"";
    return nullptr;
  }
  std::wstring key = FolderKey(folder);
  std::lock_guard<std::mutex> lock(gOpenMutex);
  for (auto it = gOpenStores.begin(); it != gOpenStores.end();) {
    std::shared_ptr<Store> open = it->second.lock();
    if (!open) {
      it = gOpenStores.erase(it);
      continue;
    }
    if (it->first == key) return open;
    ++it;
  }

  std::wstring path = StorePath(folder);
  // Written at its end, from the position set once here: a handle for
  // appending only costs Wine a look at the file's size before every line.
  // Only this process writes to the store while it holds it open.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER start = {};
  if (file != INVALID_HANDLE_VALUE && !SetFilePointerEx(file, start, nullptr, FILE_END)) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<Store> store;
  if (file != INVALID_HANDLE_VALUE) {
    store.reset(new Store(key, file));
    if (!store->Load(path)) store.reset();
  }
  if (!store) {
    why = L"Cannot open the Postvane store \"" + path + L"\"";
    return nullptr;
  }
  gOpenStores.emplace_back(key, store);
  return store;
}

Store::~Store() { CloseHandle(file_); }

// Reads the store once, for the books and the highest ids.
bool Store::Load(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<char> buffer(1 << 20);
  std::string pending;  // the start of a line cut by the end of a chunk
  bool ok = true;
  char last = '\n';
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    last = buffer[got - 1];
    const char* p = buffer.data();
    const char* end = p + got;
    while (p < end) {
      const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (!lineEnd) {
        pending.append(p, end);
        break;
      }
      if (pending.empty()) {
        LoadLine(p, lineEnd);
      } else {
        pending.append(p, lineEnd);
        LoadLine(pending.data(), pending.data() + pending.size());
        pending.clear();
      }
      p = lineEnd + 1;
    }
  }
  CloseHandle(file);
  // A last line without its end was cut short by a dying writer; it is
  // ignored, and the next line starts on a line of its own.
  needsLineEnd_ = last != '\n';
  return ok;
}

void Store::LoadLine(const char* begin, const char* end) {
  static const char kField[] = "{\"op\":\"field\"";
  // Fields are most of the store and say nothing about books or ids.
  if (end - begin >= static_cast<long>(sizeof kField - 1) &&
      std::memcmp(begin, kField, sizeof kField - 1) == 0)
    return;
  std::vector<JsonValue> values;
  if (!ParseJsonLine(begin, end, values)) return;
  const JsonValue* op = FindJsonValue(values, "op");
  if (!op || !op->isText) return;
  if (op->text == L"book") {
    const JsonValue* id = FindJsonValue(values, "book");
    const JsonValue* name = FindJsonValue(values, "name");
    if (!id || id->isText || !name || !name->isText) return;
    long book = static_cast<long>(id->number);
    books_.emplace(name->text, book);
    if (book > lastBook_) lastBook_ = book;
  } else if (op->text == L"entry") {
    const JsonValue* id = FindJsonValue(values, "entry");
    if (id && !id->isText && id->number > lastEntry_) lastEntry_ = static_cast<long>(id->number);
  }
}

bool Store::WriteLine() {
  line_ += '\n';
  if (needsLineEnd_) line_.insert(0, 1, '\n');
  DWORD written = 0;
  bool ok = WriteFile(file_, line_.data(), static_cast<DWORD>(line_.size()), &written, nullptr) &&
            written == line_.size();
  // A write that stopped part-way, e.g. on a full disk, left the file inside
  // a line; the next line then starts on a line of its own.
  if (written > 0) needsLineEnd_ = line_[written - 1] != '\n';
  return ok;
}

long Store::FindBook(Text name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = books_.find(ToString(name));
  return it == books_.end() ? 0 : it->second;
}

long Store::AddBook(Text name) {
  std::lock_guard<std::mutex> lock(mutex_);
  long id = lastBook_ + 1;
  line_ = "{\"op\":\"book\"";
  AppendNumber(line_, "book", id);
  AppendText(line_, "name", name);
  line_ += '}';
  if (!WriteLine()) return 0;
  lastBook_ = id;
  books_.emplace(ToString(name), id);
  return id;
}

long Store::AddEntry(long book, Text display, Text email) {
  std::lock_guard<std::mutex> lock(mutex_);
  long id = lastEntry_ + 1;
  line_ = "{\"op\":\"entry\"";
  AppendNumber(line_, "book", book);
  AppendNumber(line_, "entry", id);
  AppendText(line_, "display", display);
  AppendText(line_, "email", email);
  line_ += '}';
  if (!WriteLine()) return 0;
  lastEntry_ = id;
  return id;
}

bool Store::AddField(long entry, Text name, long kind, Text value) {
  std::lock_guard<std::mutex> lock(mutex_);
  line_ = "{\"op\":\"field\"";
  AppendNumber(line_, "entry", entry);
  AppendText(line_, "name", name);
  AppendNumber(line_, "kind", kind);
  AppendText(line_, "value", value);
  line_ += '}';
  return WriteLine();
}

}  // namespace standin
