// A small JSON reader for what the stand-in server writes: its store and
// its journal, one object per line.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // The member of that name, or a null value.
  const Json& operator[](const char* name) const;
  const Json& operator[](std::size_t index) const { return items.at(index); }
  bool Has(const char* name) const;
  int Int() const { return static_cast<int>(number); }
};

// Throws std::runtime_error on malformed input.
Json ParseJson(const std::string& text);
// The whole lines of a file of JSON lines, as far as it is written: a last
// line without its line end is left out.
std::vector<Json> ReadJsonLines(const std::string& path);
