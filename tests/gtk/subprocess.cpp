/*
 * Runs the test binary itself again as a child process, with an edited environment and working
 * directory, and collects its standard output and error through two non-blocking pipes.
 * Child::State owns the pid, the read ends and their buffers: spawn fills them, pump polls both
 * pipes and appends what arrives, and reap records the exit status once. read_line, wait and
 * rest_of_output each loop on pump against a deadline stretched by scaled(). run_self waits for
 * the exit first and then drains the remaining output, and the State destructor kills and reaps a
 * child that is still running.
 */
#include "subprocess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

#include "time_scale.hpp"

extern char** environ;

namespace gtk_test {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environment_with(const Launch& launch) {
  // A map keeps one value per name, so the overrides below replace inherited values, and the
  // result comes out sorted by name.
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    auto eq = text.find('=');
    // Environment entries without '=' are dropped.
    if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : launch.env) {
    // A nullopt value removes the variable; for example {"DISPLAY", nullopt} leaves no DISPLAY in
    // the child's environment.
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The pointers point into `texts`, which must outlive them and must not change size; the final
// null ends the array as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Reads what is there on `fd` into `into`; false at its end.
bool drain(int fd, std::string& into) {
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  // EAGAIN or EINTR keeps the stream open with nothing read, while end of file or any other error
  // closes it.
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

}  // namespace

struct Child::State {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string out_buffer, err_buffer;
  bool out_open = true, err_open = true;
  std::optional<int> status;

  void spawn(const Launch& launch) {
    int out_pipe[2], err_pipe[2];
    // O_CLOEXEC keeps these pipes out of other processes; dup2 onto descriptors 1 and 2 in the
    // child gives copies without the flag.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());
    // The child runs the same executable, found through /proc/self/exe, with launch.args following
    // it as argv[1] onward.
    std::vector<std::string> args{std::filesystem::read_symlink("/proc/self/exe").string()};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    auto env = environment_with(launch);
    auto argv = pointers(args);
    auto envp = pointers(env);
    // posix_spawn returns an error number rather than setting errno, which is why `failed` itself
    // goes to strerror.
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // With the write ends closed in this process, a read reaches end of file once the child and
    // anything that inherited its descriptors are gone.
    out = out_pipe[0];
    err = err_pipe[0];
    fcntl(out, F_SETFL, O_NONBLOCK);
    fcntl(err, F_SETFL, O_NONBLOCK);
    // The throw comes after the read ends are stored, so the State destructor still closes them.
    if (failed) throw std::runtime_error(std::string("spawn failed: ") + std::strerror(failed));
  }

  // Waits for output or the end of the streams until `deadline`.
  void pump(Clock::time_point deadline) {
    // poll ignores a negative descriptor, so a closed stream is no longer watched.
    pollfd fds[2] = {{out_open ? out : -1, POLLIN, 0}, {err_open ? err : -1, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already past gives a zero timeout, which is a single non-blocking check; a
    // timeout or a poll error returns with nothing read.
    if (::poll(fds, 2, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return;
    if (out_open && fds[0].revents) out_open = drain(out, out_buffer);
    if (err_open && fds[1].revents) err_open = drain(err, err_buffer);
  }

  bool reap(bool block) {
    if (status) return true;
    int raw = 0;
    if (::waitpid(pid, &raw, block ? 0 : WNOHANG) != pid) return false;
    // Death by a signal becomes 128 plus the signal number; SIGKILL (9), for example, gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }

  ~State() {
    // A child that already ended is only reaped; one still running is killed and waited for, so no
    // zombie is left.
    if (pid > 0 && !reap(false)) {
      ::kill(pid, SIGKILL);
      reap(true);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
  }
};

Child::Child(const Launch& launch) : state_(std::make_unique<State>()) { state_->spawn(launch); }

Child::~Child() = default;

std::optional<std::string> Child::read_line(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + scaled(timeout);
  for (;;) {
    auto newline = state_->out_buffer.find('\n');
    if (newline != std::string::npos) {
      std::string line = state_->out_buffer.substr(0, newline);
      state_->out_buffer.erase(0, newline + 1);
      return line;
    }
    // At end of output a trailing partial line without a newline is not returned.
    if (!state_->out_open || Clock::now() >= deadline) return std::nullopt;
    state_->pump(deadline);
  }
}

int Child::wait(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + scaled(timeout);
  while (!state_->reap(false)) {
    if (Clock::now() >= deadline) return -1;
    // While a stream is open, the wait polls the pipes in slices of at most 50 ms so output keeps
    // draining and the child never stalls on a full pipe; once both streams are closed it sleeps
    // 20 ms between checks.
    if (state_->out_open || state_->err_open)
      state_->pump(std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return *state_->status;
}

std::string Child::rest_of_output(std::chrono::milliseconds timeout) {
  // Web processes that outlive the child may hold the pipes a little longer.
  auto deadline = Clock::now() + scaled(timeout);
  while ((state_->out_open || state_->err_open) && Clock::now() < deadline) state_->pump(deadline);
  // Only standard output is handed out and cleared; standard error stays for errors().
  return std::exchange(state_->out_buffer, {});
}

std::string Child::errors() const { return state_->err_buffer; }

Finished run_self(const Launch& launch, std::chrono::milliseconds timeout) {
  Child child(launch);
  Finished finished;
  // On a timeout the status is -1 and the child is still running until `child` is destroyed at the
  // end of this function.
  finished.status = child.wait(timeout);
  // These 2 s pass through scaled() as well.
  finished.out = child.rest_of_output(std::chrono::seconds(2));
  finished.err = child.errors();
  return finished;
}

}  // namespace gtk_test
