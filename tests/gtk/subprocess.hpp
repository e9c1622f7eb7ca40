#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gtk_test {

struct Launch {
  std::vector<std::string> args;                          // after the test binary itself
  std::map<std::string, std::optional<std::string>> env;  // nullopt unsets
  std::string cwd;
};

struct Finished {
  int status = -1;  // exit status; -1 when it did not end in time
  std::string out, err;
};

// The test binary run again with `launch.args`, to the end or to `timeout`.
Finished run_self(const Launch& launch, std::chrono::milliseconds timeout);

// A running copy of the test binary whose standard output is read by line.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  // The next line of its output, without the newline; none at its end or
  // when `timeout` passes.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Its exit status, once it has ended within `timeout`; -1 otherwise.
  int wait(std::chrono::milliseconds timeout);
  // The output not read yet, once its streams close or `timeout` passes.
  std::string rest_of_output(std::chrono::milliseconds timeout);
  // Its standard error so far.
  std::string errors() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace gtk_test
