#pragma once

#include <chrono>
#include <cstdlib>

namespace test_common {

// `timeout` multiplied by QUORVANTA_TEST_TIME_SCALE, which the test
// definitions set above 1 for builds that run slower (sanitizers).
inline std::chrono::milliseconds scaled(std::chrono::milliseconds timeout) {
  static const int scale = [] {
    const char* value = std::getenv("QUORVANTA_TEST_TIME_SCALE");
    const int parsed = value ? std::atoi(value) : 1;
    return parsed > 0 ? parsed : 1;
  }();
  return timeout * scale;
}

}  // namespace test_common
