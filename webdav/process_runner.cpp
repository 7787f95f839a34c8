/*
 * Runs a child program, gathers its two outputs through pipes and reaps it. run() wires the
 * child's descriptors, closes its own write ends, drains both pipes to their end and only then
 * waits. The order matters: a child blocked on a full pipe would never exit, and a pipe whose
 * write end is still open here would never reach its end.
 */
#include "webdav/process_runner.h"

#include <fcntl.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace vexan::webdav {
namespace {

// Both ends of a pipe, closed when dropped.
class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_.data()) != 0) fds_ = {-1, -1};
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // One end speaks for both, since the constructor sets the pair to -1 when pipe() fails.
  bool ok() const { return fds_[0] >= 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read() { close_end(0); }
  void close_write() { close_end(1); }

 private:
  void close_end(int index) {
    if (fds_[index] >= 0) ::close(fds_[index]);
    // The -1 keeps the destructor from closing a number that run() already closed and the system
    // may have handed out again.
    fds_[index] = -1;
  }
  std::array<int, 2> fds_{};
};

// Reads both outputs to their end at once, so that neither pipe fills and stalls the child.
void drain(Pipe& out, Pipe& err, ProcessOutput& output) {
  std::array<pollfd, 2> fds{pollfd{out.read_end(), POLLIN, 0}, pollfd{err.read_end(), POLLIN, 0}};
  std::array<core::Bytes*, 2> sinks{&output.standard_output, &output.standard_error};
  std::array<std::uint8_t, 4096> chunk{};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up sets revents although only POLLIN was asked for, so a closed pipe also gets to
      // the read, which then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (n > 0) {
        sinks[i]->insert(sinks[i]->end(), chunk.begin(), chunk.begin() + n);
      } else if (n == 0 || errno != EINTR) {
        // poll() ignores negative descriptors, so this output drops out while the other goes on.
        // The Pipe still owns the real descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

std::variant<ProcessOutput, std::string> SystemProcessRunner::run(
    const std::string& program, const std::vector<std::string>& args) {
  Pipe out;
  Pipe err;
  if (!out.ok() || !err.ok()) return std::string(std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing to read from: a program that would prompt fails instead of waiting.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write_end(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write_end(), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out.read_end());
  posix_spawn_file_actions_addclose(&actions, err.read_end());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number, so errno is not consulted here.
  if (spawned != 0) return std::string(std::strerror(spawned));
  out.close_write();
  err.close_write();

  ProcessOutput output;
  drain(out, err, output);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::string(std::strerror(errno));
  }
  // A child ended by a signal has no exit code and is reported as -1.
  output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

}  // namespace vexan::webdav
