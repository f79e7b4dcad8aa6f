#include "export/internetaddress.h"

#include <algorithm>

namespace {

const char kExchangeType[] = "ex";
const char kSmtpType[] = "smtp";
const char kX500Start[] = "/o=";
// An Exchange directory name wrapped for SMTP: one @ and a dot after it,
// but mail from outside the organisation to it bounces.
const char kWrappedX500Start[] = "imceaex-";

// The first `n` bytes of `text` are `word` (lower-case ASCII) in either
// case.
bool StartsAsIgnoringCase(const std::string& text, const char* word, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

template <std::size_t N>
bool SameIgnoringCase(const std::string& text, const char (&word)[N]) {
  return text.size() == N - 1 && StartsAsIgnoringCase(text, word, N - 1);
}

template <std::size_t N>
bool BeginsIgnoringCase(const std::string& text, const char (&word)[N]) {
  return text.size() >= N - 1 && StartsAsIgnoringCase(text, word, N - 1);
}

const std::string& SlotText(const fieldtyp& record, int slot) {
  static const std::string kNone;
  return slot < 0 ? kNone : record[static_cast<std::size_t>(slot)];
}

// A second or third address the entry may take: an Internet address whose
// type, if any, is SMTP.
bool Usable(const fieldtyp& record, int addressSlot, int typeSlot) {
  const std::string& type = SlotText(record, typeSlot);
  return IsInternetAddress(SlotText(record, addressSlot)) &&
         (type.empty() || SameIgnoringCase(type, kSmtpType));
}

}  // namespace

bool IsInternetAddress(const std::string& text) {
  // One pass: every contact's address is looked at.
  int ats = 0;
  bool dotAfterAt = false;
  for (char c : text) {
    if (c == '@') {
      ++ats;
    } else if (c == '.') {
      dotAfterAt |= ats > 0;
    } else if (c == ' ' || c == '\t') {
      return false;
    }
  }
  return ats == 1 && dotAfterAt && text.front() != '/' && !BeginsIgnoringCase(text, kWrappedX500Start);
}

bool IsExchangeAddress(const std::string& address, const std::string& type) {
  // The type and the start first: every contact's address is asked about.
  if (address.empty() ||
      !(SameIgnoringCase(type, kExchangeType) || BeginsIgnoringCase(address, kX500Start) ||
        BeginsIgnoringCase(address, kWrappedX500Start)))
    return false;
  return !IsInternetAddress(address);
}

std::string AddressInDisplayName(const std::string& displayName) {
  const std::size_t end = displayName.find_last_not_of(' ');
  if (end == std::string::npos || displayName[end] != ')') return std::string();
  const std::size_t open = displayName.rfind('(', end);
  if (open == std::string::npos) return std::string();
  const std::size_t first = displayName.find_first_not_of(' ', open + 1);
  const std::size_t last = displayName.find_last_not_of(' ', end - 1);
  if (first >= end || last <= open) return std::string();
  return displayName.substr(first, last + 1 - first);
}

AddressTaken TakeInternetAddress(fieldtyp& record, const EmailBlockSlots& block) {
  std::string& address = record[slots::kEmail];
  const bool exchange = IsExchangeAddress(address, SlotText(record, block.type));
  if (!address.empty() && !exchange) return AddressTaken::kAsExported;
  if (exchange) {
    std::string shown = AddressInDisplayName(SlotText(record, block.displayName));
    if (IsInternetAddress(shown)) {
      address = std::move(shown);
      return AddressTaken::kFromLine;
    }
  }
  if (Usable(record, block.address2, block.type2)) {
    address = SlotText(record, block.address2);
    return AddressTaken::kFromLine;
  }
  if (Usable(record, block.address3, block.type3)) {
    address = SlotText(record, block.address3);
    return AddressTaken::kFromLine;
  }
  if (!exchange) return AddressTaken::kAsExported;
  address.clear();
  return AddressTaken::kNone;
}
