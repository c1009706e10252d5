#pragma once
// Helpers shared by the libbrq tests: a connection that closes itself, framing and hex as a test writes them by
// hand, and a gdbserver started on the loopback interface.
#include <string>
#include <vector>

#include "target.access/libbrq/brq.h"

namespace brqtest {

struct Connection {
  brq_connection* c = nullptr;
  int open;
  explicit Connection(const std::string& url) { open = brq_connection_open(url.c_str(), &c); }
  ~Connection() { brq_connection_close(c); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

// "$body#cc" with the checksum of the body as it goes on the wire.
std::string framed(const std::string& body);
// Two lower-case hex digits per byte.
std::string hex(const std::string& bytes);
std::string text(brq_packet* packet);

// `gdbserver --multi` on a free loopback port, without a program; stopped by the destructor.
class GdbServer {
 public:
  GdbServer();
  ~GdbServer();
  bool running() const { return m_Port != 0; }
  int port() const { return m_Port; }
  std::string url() const { return "tcp://127.0.0.1:" + std::to_string(m_Port); }
  const std::string& failure() const { return m_Failure; }

 private:
  int m_Pid = -1;
  int m_Port = 0;
  std::string m_Failure;
};

// Runs a shell command line with a time limit; returns its exit status and fills `output` with stdout+stderr.
int runCommand(const std::string& command, std::string& output, int timeoutSeconds);

}  // namespace brqtest
