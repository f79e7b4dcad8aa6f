// The store of one profile: store.jsonl, append-only JSON Lines in UTF-8.
//   {"op":"book","book":1,"name":"from Outlook"}
//   {"op":"entry","book":1,"entry":1,"display":"Dr. Ann Lee","email":"ann@example.com"}
//   {"op":"field","entry":1,"name":"Title","kind":1,"value":"Dr."}
// Each line is written with one WriteFile as its call succeeds, so nothing
// is lost when the client process dies. Several processes may write one
// store at once (two clients of the DLL, or the DLL and the server program):
// each appends under a lock on the file and, under that lock, first reads
// what the others appended since, so that every line stays whole and ids
// stay unique.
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
  // AddBook answers 0 with `exists` set when a book of that name exists and
  // `duplicate` is false; the look and the new line are one step for every
  // process that writes the store.
  long AddBook(Text name, bool duplicate, bool& exists);
  long AddEntry(long book, Text display, Text email);
  bool AddField(long entry, Text name, long kind, Text value);

 private:
  Store(const std::wstring& key, HANDLE file) : key_(key), file_(file) {}
  // Takes the file's lock and reads the lines appended since the last look;
  // false, with no lock held, when either fails.
  bool LockAndCatchUp();
  void Unlock();
  void LoadLine(const char* begin, const char* end);
  // Appends line_ at the end; called with the lock held.
  bool WriteLine();

  std::wstring key_;
  HANDLE file_;
  std::mutex mutex_;
  std::map<std::wstring, long> books_;  // name -> first id
  long lastBook_ = 0;
  long lastEntry_ = 0;
  LONGLONG end_ = 0;           // how far the file has been read or written
  bool needsLineEnd_ = false;  // the file ends inside a line
  std::string line_;
};

}  // namespace standin
