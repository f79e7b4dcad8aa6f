// The store of one profile: store.jsonl, append-only JSON Lines in UTF-8.
//   {"op":"book","book":1,"name":"from Outlook"}
//   {"op":"entry","book":1,"entry":1,"display":"Dr. Ann Lee","email":"ann@example.com"}
//   {"op":"field","entry":1,"name":"Title","kind":1,"value":"Dr."}
// Each line is written with one WriteFile as its call succeeds, so nothing
// is lost when the client process dies.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "standin/model.h"

namespace standin {

class Store {
 public:
  // Opens the profile folder, creating it if missing, and reads its store
  // once. Sessions of one process that use the same folder share one Store.
  // Null, with why, when the folder or the store cannot be opened.
  static std::shared_ptr<Store> Open(const std::wstring& folder, std::wstring& why);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The first book of that name, or 0.
  long FindBook(Text name);
  // Each answers the new id, or 0 when its line could not be written.
  long AddBook(Text name);
  long AddEntry(long book, Text display, Text email);
  bool AddField(long entry, Text name, long kind, Text value);

 private:
  Store(const std::wstring& key, HANDLE file) : key_(key), file_(file) {}
  bool Load(const std::wstring& path);
  void LoadLine(const char* begin, const char* end);
  bool WriteLine();

  std::wstring key_;
  HANDLE file_;
  std::mutex mutex_;
  std::map<std::wstring, long> books_;  // name -> first id
  long lastBook_ = 0;
  long lastEntry_ = 0;
  bool needsLineEnd_ = false;  // the file ends inside a line
  std::string line_;
};

}  // namespace standin
