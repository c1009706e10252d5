#pragma once
// An in-process target agent: a TCP server on the loopback interface that serves the target-agent protocol to one
// client at a time on a thread of its own, carrying requests out through the registered agent operations.
#include <cstdint>
#include <mutex>
#include <thread>

namespace vexaov {

class DummyServer {
 public:
  // Nothing is opened yet. Port 0 lets the system choose (see boundPort).
  DummyServer(bool serveAgain, std::uint16_t port);
  ~DummyServer();
  DummyServer(const DummyServer&) = delete;
  DummyServer& operator=(const DummyServer&) = delete;

  // Listens on 127.0.0.1 and starts the serving thread; false when binding fails.
  bool run();
  // Running off; a blocked accept or receive of the serving thread returns at once.
  void stop();
  // Waits for the serving thread to end.
  void join();
  std::uint16_t boundPort() const { return m_BoundPort; }

  // The body of the serving thread.
  static void waitData(int listener, DummyServer* server);

 private:
  bool running();
  // Records the client being served (-1: none), unless stop came first; false then.
  bool setClient(int client);

  std::uint16_t m_Port;
  std::uint16_t m_BoundPort = 0;
  int m_Listener = -1;
  bool m_ServeAgain;
  std::thread m_Thread;
  std::mutex m_Mutex;
  bool m_Running = false;
  int m_Client = -1;
};

}  // namespace vexaov
