/*
 * Parses JSON text into Json trees by recursive descent: Parser walks the string with a single
 * index, and Value dispatches on the first character to objects, arrays, strings, literals or
 * numbers. Malformed input throws std::runtime_error carrying the whole text. Name lookups scan
 * members in order and return the first match or a shared null value. ReadJsonLines parses one
 * document per line of a file.
 */
#include "tests/support/json.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  // The one value must span the whole text, apart from trailing blanks.
  Json Document() {
    Json v = Value();
    Blanks();
    if (i_ != s_.size()) Fail("trailing characters");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("bad JSON (") + what + "): " + s_);
  }
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  // Take skips blanks before looking, so the structural characters may have whitespace before
  // them.
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail("unexpected character");
  }

  Json Value() {
    Blanks();
    if (i_ >= s_.size()) Fail("unexpected end");
    Json v;
    char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.type = Json::Type::kObject;
      // An empty object returns at once; otherwise each member is a quoted name, a colon and a
      // value, repeated while a comma follows.
      if (Take('}')) return v;
      do {
        Blanks();
        std::string name = String();
        Expect(':');
        v.members.emplace_back(name, Value());
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++i_;
      v.type = Json::Type::kArray;
      if (Take(']')) return v;
      do v.items.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.type = Json::Type::kString;
      v.text = String();
    } else if (s_.compare(i_, 4, "true") == 0 || s_.compare(i_, 5, "false") == 0) {
      v.type = Json::Type::kBool;
      v.boolean = s_[i_] == 't';
      i_ += v.boolean ? 4 : 5;
    } else if (s_.compare(i_, 4, "null") == 0) {
      i_ += 4;
    } else {
      char* end = nullptr;
      v.type = Json::Type::kNumber;
      // Anything else must be a number strtod accepts; if strtod consumes nothing, the text is not
      // a value.
      v.number = std::strtod(s_.c_str() + i_, &end);
      if (end == s_.c_str() + i_) Fail("not a value");
      i_ = static_cast<std::size_t>(end - s_.c_str());
    }
    return v;
  }

  // Encodes a code point in one to four bytes chosen by its range; for example, U+00E9 gives
  // 0xC0|3 and 0x80|0x29, that is C3 A9.
  void Utf8(unsigned code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  unsigned Hex4() {
    if (i_ + 4 > s_.size()) Fail("short escape");
    unsigned code = static_cast<unsigned>(std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16));
    i_ += 4;
    return code;
  }

  std::string String() {
    if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a string");
    ++i_;
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) Fail("short escape");
      char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xD800 && code < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            unsigned low = Hex4();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          Utf8(code, out);
          break;
        }
        default: out += e;
      }
    }
    if (i_ >= s_.size()) Fail("unterminated string");
    ++i_;
    return out;
  }

  // The parser keeps a reference, so the text must outlive it, as it does for ParseJson's
  // temporary parser.
  const std::string& s_;
  std::size_t i_ = 0;
};

const Json kNull;

}  // namespace

const Json& Json::operator[](const char* name) const {
  for (const auto& m : members)
    if (m.first == name) return m.second;
  return kNull;
}

bool Json::Has(const char* name) const {
  for (const auto& m : members)
    if (m.first == name) return true;
  return false;
}

Json ParseJson(const std::string& text) { return Parser(text).Document(); }

std::vector<Json> ReadJsonLines(const std::string& path) {
  std::vector<Json> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // A last line without its line end is one the program is still writing:
  // it is read once it is whole.
  while (std::getline(in, line) && !in.eof()) {
    // A CR before the LF is dropped and blank lines are skipped, so files with either line end
    // read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(ParseJson(line));
  }
  return lines;
}
