#include "standin/store.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "standin/environment.h"
#include "standin/json.h"

namespace standin {
namespace {

// The byte whose lock gives a process its turn to append: far past the end
// of any real store, so that it keeps no one from reading.
const LONGLONG kLockOffset = LONGLONG(1) << 62;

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

template <std::size_t N>
void AppendText(std::string& line, const char (&key)[N], Text text) {
  AppendJsonKey(line, key);
  AppendJsonText(line, text.data, text.length);
}

template <std::size_t N>
void AppendNumber(std::string& line, const char (&key)[N], long number) {
  AppendJsonKey(line, key);
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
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
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::shared_ptr<Store> store;
  if (file != INVALID_HANDLE_VALUE) {
    store.reset(new Store(key, file));
    if (store->LockAndCatchUp()) {
      LARGE_INTEGER size;
      bool shared = GetFileSizeEx(file, &size) && store->Share(size.QuadPart, why);
      // The file ends inside a line that a dying writer left.
      store->needsLineEnd_ = shared && size.QuadPart > store->end_;
      store->Unlock();
      if (!shared) {
        if (why.empty()) why = L"Cannot open the Postvane store \"" + path + L"\"";
        return nullptr;
      }
    } else {
      store.reset();
    }
  }
  if (!store) {
    why = L"Cannot open the Postvane store \"" + path + L"\"";
    return nullptr;
  }
  gOpenStores.emplace_back(key, store);
  return store;
}

Store::~Store() {
  if (shared_) UnmapViewOfFile(shared_);
  if (section_) CloseHandle(section_);
  CloseHandle(file_);
}

bool Store::Share(LONGLONG size, std::wstring& why) {
  // Named after the store's full path, so that every process that opens it
  // meets the same one; it lives while one of them holds it.
  unsigned long long hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : key_) hash = (hash ^ static_cast<unsigned>(c)) * 1099511628211ull;
  wchar_t name[64];
  wsprintfW(name, L"Local\\PostvaneStore-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xffffffffu));
  section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared), name);
  if (section_)
    shared_ = static_cast<Shared*>(MapViewOfFile(section_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
  if (!shared_) {
    why = L"Cannot share the Postvane store with other programs";
    return false;
  }
  // A new one starts at zero; one that others hold is never behind what
  // they wrote, but the file may hold more from processes gone since.
  for (LONGLONG seen = shared_->end; seen < size;)
    seen = InterlockedCompareExchange64(&shared_->end, size, seen);
  for (LONG seen = shared_->lastEntry; seen < lastEntry_;)
    seen = InterlockedCompareExchange(&shared_->lastEntry, lastEntry_, seen);
  return true;
}

bool Store::LockAndCatchUp() {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(kLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_, &size)) {
    Unlock();
    return false;
  }
  std::vector<char> buffer;
  std::string pending;  // the start of a line cut by the end of a chunk
  LONGLONG read = end_;
  while (read < size.QuadPart) {
    if (buffer.empty()) buffer.resize(1 << 20);
    LONGLONG left = size.QuadPart - read;
    DWORD want = left < static_cast<LONGLONG>(buffer.size()) ? static_cast<DWORD>(left)
                                                            : static_cast<DWORD>(buffer.size());
    OVERLAPPED from = {};
    from.Offset = static_cast<DWORD>(read);
    from.OffsetHigh = static_cast<DWORD>(read >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, buffer.data(), want, &got, &from) || got == 0) {
      Unlock();
      return false;
    }
    read += got;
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
  // A last line without its end is still being appended, or was cut short
  // by a dying writer: it is read again at the next look, and ignored if it
  // never ends.
  end_ = read - static_cast<LONGLONG>(pending.size());
  return true;
}

void Store::Unlock() {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(kLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  UnlockFileEx(file_, 0, 1, 0, &at);
}

void Store::LoadLine(const char* begin, const char* end) {
  // A place that another process claimed and has not yet written reads as
  // zero bytes, in front of the line after it.
  while (begin < end && *begin == '\0') ++begin;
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
  LARGE_INTEGER end;
  end.QuadPart = InterlockedExchangeAdd64(&shared_->end, static_cast<LONGLONG>(line_.size()));
  // The place is set apart from the write, with no OVERLAPPED: under Wine a
  // write given one also asks the Wine server to post a completion, a round
  // trip for every line. The handle's position is this process's own, and
  // mutex_ keeps its threads apart.
  DWORD written = 0;
  bool ok = SetFilePointerEx(file_, end, nullptr, FILE_BEGIN) &&
            WriteFile(file_, line_.data(), static_cast<DWORD>(line_.size()), &written, nullptr) &&
            written == line_.size();
  // A write that stopped part-way, e.g. on a full disk, left the file inside
  // a line; this process's next line then starts on a line of its own.
  if (written > 0) needsLineEnd_ = line_[written - 1] != '\n';
  return ok;
}

long Store::FindBook(Text name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Another process may have made the book since.
  if (LockAndCatchUp()) Unlock();
  auto it = books_.find(ToString(name));
  return it == books_.end() ? 0 : it->second;
}

long Store::AddBook(Text name, bool duplicate, bool& exists) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!LockAndCatchUp()) return 0;
  exists = books_.count(ToString(name)) != 0;
  if (exists && !duplicate) {
    Unlock();
    return 0;
  }
  exists = false;
  long id = lastBook_ + 1;
  line_ = "{\"op\":\"book\"";
  AppendNumber(line_, "book", id);
  AppendText(line_, "name", name);
  line_ += '}';
  bool written = WriteLine();
  Unlock();
  if (!written) return 0;
  lastBook_ = id;
  books_.emplace(ToString(name), id);
  return id;
}

long Store::AddEntry(long book, Text display, Text email) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An id that failed to be written is not used again.
  long id = InterlockedIncrement(&shared_->lastEntry);
  line_ = "{\"op\":\"entry\"";
  AppendNumber(line_, "book", book);
  AppendNumber(line_, "entry", id);
  AppendText(line_, "display", display);
  AppendText(line_, "email", email);
  line_ += '}';
  return WriteLine() ? id : 0;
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
