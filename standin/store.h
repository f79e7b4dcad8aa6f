// The store of one profile: store.jsonl, append-only JSON Lines in UTF-8.
//   {"op":"book","book":1,"name":"from Outlook"}
//   {"op":"entry","book":1,"entry":1,"display":"Dr. Ann Lee","email":"ann@example.com"}
//   {"op":"field","entry":1,"name":"Title","kind":1,"value":"Dr."}
// Each line is written with one WriteFile as its call succeeds, so nothing
// is lost when the client process dies. Several processes may write one
// store at once (two clients of the DLL, or the DLL and the server program).
// Entries and fields take no lock: each line is appended whole, in one
// write, at a place at the end that the writer claimed from a counter that
// every process with the store open shares, beside the last entry id. (A
// handle that may only append would do on Windows; Wine's looks at the
// file's size and then writes there, two steps that two processes can mix.)
// Only a book's look-up and its creation take a lock on the file, and first
// read what the others appended since, so that a book of one name is
// created once.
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
  // What the processes with one store open share.
  struct Shared {
    volatile LONGLONG end;  // where the next line goes
    volatile LONG lastEntry;
  };

  Store(const std::wstring& key, HANDLE file) : key_(key), file_(file) {}
  // Takes the file's lock and reads the lines appended since the last look;
  // false, with no lock held, when either fails.
  bool LockAndCatchUp();
  void Unlock();
  void LoadLine(const char* begin, const char* end);
  // Maps what the processes with this store open share, and raises it to
  // what the file holds; called with the lock held.
  bool Share(LONGLONG size, std::wstring& why);
  // Appends line_ at the file's end.
  bool WriteLine();

  std::wstring key_;
  HANDLE file_;
  HANDLE section_ = nullptr;
  Shared* shared_ = nullptr;
  std::mutex mutex_;
  std::map<std::wstring, long> books_;  // name -> first id
  long lastBook_ = 0;
  long lastEntry_ = 0;         // the last entry id read from the file
  LONGLONG end_ = 0;           // how far the file has been read
  bool needsLineEnd_ = false;  // this process's last write stopped inside a line
  std::string line_;
};

}  // namespace standin
