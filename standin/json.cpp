#include "standin/json.h"

namespace standin {
namespace {

const char kHex[] = "0123456789abcdef";

// One to four bytes by range; for example U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHigh(unsigned long c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(unsigned long c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads a JSON text after its opening quote, leaving `p` after the closing one.
bool ReadText(const char*& p, const char* end, std::wstring& text) {
  text.clear();
  while (p < end) {
    unsigned char c = static_cast<unsigned char>(*p++);
    if (c == '"') return true;
    // Raw control characters, tab and line end included, end the text as invalid; they must be
    // escaped.
    if (c < 0x20) return false;
    if (c == '\\') {
      if (p >= end) return false;
      char e = *p++;
      switch (e) {
        case '"': text += L'"'; break;
        case '\\': text += L'\\'; break;
        case '/': text += L'/'; break;
        case 'b': text += L'\b'; break;
        case 'f': text += L'\f'; break;
        case 'n': text += L'\n'; break;
        case 'r': text += L'\r'; break;
        case 't': text += L'\t'; break;
        case 'u': {
          if (end - p < 4) return false;
          unsigned long unit = 0;
          for (int i = 0; i < 4; ++i) {
            // OR with 0x20 folds uppercase hex letters to lowercase before the table lookup.
            const char* digit = std::strchr(kHex, p[i] | 0x20);
            if (!digit) return false;
            unit = unit * 16 + static_cast<unsigned long>(digit - kHex);
          }
          p += 4;
          text += static_cast<wchar_t>(unit);
          break;
        }
        default: return false;
      }
      continue;
    }
    // UTF-8 sequence to UTF-16.
    unsigned long code;
    int more;
    // The leading byte gives the code bits it carries and how many continuation bytes must follow.
    if (c < 0x80) { code = c; more = 0; }
    else if ((c & 0xE0) == 0xC0) { code = c & 0x1F; more = 1; }
    else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; more = 2; }
    else if ((c & 0xF8) == 0xF0) { code = c & 0x07; more = 3; }
    else return false;
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      unsigned char next = static_cast<unsigned char>(*p++);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Values beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
    // and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      text += static_cast<wchar_t>(0xD800 + (code >> 10));
      text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      text += static_cast<wchar_t>(code);
    }
  }
  // The line ended before the closing quote.
  return false;
}

void SkipSpace(const char*& p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
}

// Converts UTF-16 to UTF-8; with `escape`, as the inside of a JSON string.
void AppendConverted(std::string& out, const wchar_t* text, std::size_t length, bool escape) {
  for (std::size_t i = 0; i < length; ++i) {
    // Read through unsigned short, so each unit is taken as 0 to 0xFFFF.
    unsigned long c = static_cast<unsigned short>(text[i]);
    if (escape && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (escape && c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (IsHigh(c) && i + 1 < length && IsLow(static_cast<unsigned short>(text[i + 1]))) {
      // Joins a pair back up: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unsigned long low = static_cast<unsigned short>(text[++i]);
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHigh(c) || IsLow(c)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, c);
    }
  }
}

}  // namespace

void AppendJsonText(std::string& out, const wchar_t* text, std::size_t length) {
  out += '"';
  AppendConverted(out, text, length, true);
  out += '"';
}

bool ParseJsonLine(const char* begin, const char* end, std::vector<JsonValue>& values) {
  values.clear();
  const char* p = begin;
  SkipSpace(p, end);
  if (p >= end || *p++ != '{') return false;
  SkipSpace(p, end);
  // "{}" is accepted with no values.
  if (p < end && *p == '}') return true;
  for (;;) {
    SkipSpace(p, end);
    if (p >= end || *p++ != '"') return false;
    JsonValue value;
    std::wstring key;
    if (!ReadText(p, end, key)) return false;
    // Keys are kept in UTF-8, so FindJsonValue can compare them with narrow literals.
    value.key = Utf8FromWide(key);
    SkipSpace(p, end);
    if (p >= end || *p++ != ':') return false;
    SkipSpace(p, end);
    if (p < end && *p == '"') {
      ++p;
      value.isText = true;
      if (!ReadText(p, end, value.text)) return false;
    } else {
      // An integer is an optional minus sign and digits only; fractions, exponents, true, false
      // and null are rejected.
      bool negative = p < end && *p == '-';
      if (negative) ++p;
      if (p >= end || *p < '0' || *p > '9') return false;
      while (p < end && *p >= '0' && *p <= '9') value.number = value.number * 10 + (*p++ - '0');
      if (negative) value.number = -value.number;
    }
    values.push_back(std::move(value));
    SkipSpace(p, end);
    if (p >= end) return false;
    char c = *p++;
    if (c == '}') break;
    if (c != ',') return false;
  }
  SkipSpace(p, end);
  // After the closing brace only whitespace may follow.
  return p == end;
}

// Linear search returning the first value with the key, so with duplicate keys the first one wins.
const JsonValue* FindJsonValue(const std::vector<JsonValue>& values, const char* key) {
  for (const JsonValue& v : values)
    if (v.key == key) return &v;
  return nullptr;
}

std::string Utf8FromWide(const std::wstring& text) {
  std::string out;
  AppendConverted(out, text.data(), text.size(), false);
  return out;
}

}  // namespace standin
