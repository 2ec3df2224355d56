// The message of the gw::Error a call throws, or "" when it throws none.
#pragma once

#include <functional>
#include <string>

#include "platform/Error.h"

namespace gw::test {

inline std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace gw::test
