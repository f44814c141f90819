#pragma once

// The built program run as a child process, its output read as it comes, for tests of what
// the program does as a whole: its exit, its messages, and what a kill leaves on disk.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace app_test {

// The program sits beside the test programs in the build folder; SHARDKEEP_BINARY overrides.
inline std::filesystem::path ProgramPath() {
  if (const char* given = std::getenv("SHARDKEEP_BINARY"); given && *given) return given;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "shardkeep";
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ChildProcess {
 public:
  // Starts `args[0]` with the rest as its arguments; throws when it cannot start.
  explicit ChildProcess(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int failed = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (failed != 0) {
      CloseAll();
      throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(failed));
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    CloseAll();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads what the child wrote, waiting at most `timeoutMs` for something to come; false once
  // both of its outputs are closed.
  bool Pump(int timeoutMs) {
    pollfd fds[2];
    int count = 0;
    for (int fd : {outFd_, errFd_})
      if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
    if (count == 0) return false;
    if (::poll(fds, count, timeoutMs) <= 0) return true;
    for (int i = 0; i < count; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const bool isOut = fds[i].fd == outFd_;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        (isOut ? outFd_ : errFd_) = -1;
      }
    }
    return true;
  }

  void Kill() { ::kill(pid_, SIGKILL); }

  // Reads the rest of the output and reaps the child: its exit code, or -signal when a signal
  // ended it.
  int Wait() {
    while (Pump(100)) {
    }
    if (!status_) {
      int raw = 0;
      while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
      }
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }
    return *status_;
  }

  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  void CloseAll() {
    for (int* fd : {&outFd_, &errFd_})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_, err_;
  std::optional<int> status_;
};

struct Finished {
  int code;  // -SIGKILL when it ran out of time
  std::string out, err;
};

// Runs the program to its end, or kills it after `seconds` of wall time.
inline Finished RunToEnd(const std::vector<std::string>& args, double seconds = 300) {
  ChildProcess child(args);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (child.Pump(100))
    if (std::chrono::steady_clock::now() > until) child.Kill();
  const int code = child.Wait();
  return {code, child.Out(), child.Err()};
}

}  // namespace app_test
