// The program's exception for errors meant for the user, apart from the form
// layer, so that code that only raises it need not include the forms.
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace forms {

// An error meant for the user: the exception box shows its Message().
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace forms
