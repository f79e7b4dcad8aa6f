// The failure of an automation call, as the user sees it.
#pragma once
#include "platform/exception.h"

// An automation failure; its message reaches the user in the exception box
// when nothing catches it.
class EOleError : public forms::Exception {
 public:
  using forms::Exception::Exception;
};
