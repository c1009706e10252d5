/*
 * Helpers for the libbrq tests. `framed` and `hex` build wire text by hand, with no call into the
 * library, so tests can compare it with what a server received. `GdbServer` spawns a `gdbserver`
 * child with stdout and stderr joined on one pipe and reads that pipe until the port number
 * appears; its destructor ends the child with SIGTERM and, if needed, SIGKILL. Startup failures
 * are stored as text in `m_Failure` instead of being thrown, so callers check `running()` and
 * `failure()`. `runCommand` runs a shell line under the `timeout` utility and collects its merged
 * output.
 */
#include "BrqTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

// Declared here for posix_spawnp, so the child inherits the test's environment.
extern char** environ;

namespace brqtest {

// The checksum is the byte sum modulo 256, in two lower-case hex digits. For "OK": 0x4f + 0x4b =
// 0x9a, giving "$OK#9a". tail holds '#', the two digits and the terminating NUL.
std::string framed(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  char tail[4];
  std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
  return "$" + body + tail;
}

// The high nibble comes first, so the byte 0x5a becomes "5a".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string text(brq_packet* packet) {
  return packet ? std::string(brq_packet_data(packet), brq_packet_length(packet)) : std::string("<none>");
}

// gdbserver picks the port itself (":0") and names it on standard error: "Listening on port N".
GdbServer::GdbServer() {
  // Both ends are close-on-exec. dup2 onto 1 and 2 gives the child copies without that flag, so
  // only stdout and stderr reach gdbserver.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    m_Failure = "pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  const char* argv[] = {"gdbserver", "--multi", "127.0.0.1:0", nullptr};
  int rc = posix_spawnp(&m_Pid, "gdbserver", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read() returns 0 once the child has exited or closed
  // its outputs.
  close(pipeFds[1]);
  if (rc != 0) {
    m_Failure = "gdbserver could not be started (install the Debian package gdbserver)";
    m_Pid = -1;
    close(pipeFds[0]);
    return;
  }
  std::string seen;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits up to 10 seconds in 100 ms polls. A poll timeout just loops again, and end-of-file or a
  // read error stops the search.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{pipeFds[0], POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char chunk[256];
    ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    seen.append(chunk, static_cast<size_t>(n));
    auto at = seen.find("Listening on port ");
    // Waits for the newline after the marker so the whole number has arrived. The offset 18 is the
    // length of "Listening on port ".
    if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
      m_Port = std::atoi(seen.c_str() + at + 18);
      break;
    }
  }
  close(pipeFds[0]);
  // m_Port stays 0 when the marker never appeared, which makes running() false. The output seen so
  // far is kept for the message.
  if (!m_Port) m_Failure = "gdbserver did not report its port: " + seen;
}

GdbServer::~GdbServer() {
  // Nothing to stop when spawning failed, since m_Pid is -1 then.
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGTERM);
  // Up to 50 checks 20 ms apart, about one second, before SIGKILL. The final blocking waitpid
  // reaps the child so no zombie remains.
  for (int i = 0; i < 50; ++i) {
    if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) return;
    usleep(20000);
  }
  kill(m_Pid, SIGKILL);
  waitpid(m_Pid, nullptr, 0);
}

int runCommand(const std::string& command, std::string& output, int timeoutSeconds) {
  // Adding 2>&1 merges stderr into the captured output, and timeout ends the command after
  // timeoutSeconds.
  std::string line = "timeout " + std::to_string(timeoutSeconds) + " " + command + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return -1;
  char chunk[512];
  size_t n;
  output.clear();
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  int status = pclose(pipe);
  // Returns -1 when the shell did not exit normally, for example when it was ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace brqtest
