// The little JSON the stand-in needs: flat objects of texts and integers,
// one a line, in UTF-8.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace standin {

// Appends a UTF-16 text as a quoted JSON string in UTF-8. Quotes, backslashes
// and control characters (NUL included) are escaped; a lone surrogate becomes
// U+FFFD.
void AppendJsonText(std::string& out, const wchar_t* text, std::size_t length);

// Appends "key": for the next member of an object, a comma before it but
// after the object's opening brace. The key is a literal: its length is
// known, and the comma, key and colon go in as one piece.
template <std::size_t N>
void AppendJsonKey(std::string& out, const char (&key)[N]) {
  char piece[N + 3];
  std::size_t n = 0;
  if (!out.empty() && out.back() != '{') piece[n++] = ',';
  piece[n++] = '"';
  std::memcpy(piece + n, key, N - 1);
  n += N - 1;
  piece[n++] = '"';
  piece[n++] = ':';
  out.append(piece, n);
}

struct JsonValue {
  std::string key;
  bool isText = false;
  std::wstring text;
  long long number = 0;
};

// Reads one line holding a flat object whose values are texts or integers.
// Answers false for anything else.
bool ParseJsonLine(const char* begin, const char* end, std::vector<JsonValue>& values);

const JsonValue* FindJsonValue(const std::vector<JsonValue>& values, const char* key);

std::string Utf8FromWide(const std::wstring& text);

}  // namespace standin
