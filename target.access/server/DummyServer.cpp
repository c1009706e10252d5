#include "target.access/server/DummyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "target.agent/user/communication.h"

namespace vexaov {

DummyServer::DummyServer(bool serveAgain, std::uint16_t port) : m_Port(port), m_ServeAgain(serveAgain) {}

// stop must come before join, or join could block forever in accept. The listener is closed only
// after the thread has ended.
DummyServer::~DummyServer() {
  stop();
  join();
  if (m_Listener >= 0) ::close(m_Listener);
}

bool DummyServer::run() {
  init_sock_library();
  // A thread that has finished but was never joined still blocks a new run; call join first.
  if (m_Thread.joinable()) return false;
  if (m_Listener >= 0) ::close(m_Listener);
  m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(m_Port);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    agent_print_error("vexaov::DummyServer::run", __FILE__, __LINE__, "Failed to bind the socket\n\n");
    ::close(m_Listener);
    m_Listener = -1;
    return false;
  }
  // Reads back the port the system chose when m_Port is 0.
  socklen_t size = sizeof local;
  ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&local), &size);
  m_BoundPort = ntohs(local.sin_port);
  ::listen(m_Listener, 1);
  {
    // m_Running is set before the thread starts, so the thread's first running() check sees true.
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Running = true;
  }
  m_Thread = std::thread(&DummyServer::waitData, m_Listener, this);
  return true;
}

void DummyServer::stop() {
  // The lock pairs with setClient: a client recorded before this point is shut down here, and one
  // accepted afterwards is refused there.
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_Running = false;
  // Shutting the sockets down wakes the serving thread from accept or receive; it closes them itself.
  if (m_Listener >= 0) ::shutdown(m_Listener, SHUT_RDWR);
  if (m_Client >= 0) ::shutdown(m_Client, SHUT_RDWR);
}

void DummyServer::join() {
  if (m_Thread.joinable()) m_Thread.join();
}

bool DummyServer::running() {
  std::lock_guard<std::mutex> guard(m_Mutex);
  return m_Running;
}

// Clearing the client (client < 0) always succeeds, so cleanup after stop is never refused.
bool DummyServer::setClient(int client) {
  std::lock_guard<std::mutex> guard(m_Mutex);
  m_Client = client;
  return m_Running || client < 0;
}

void DummyServer::waitData(int listener, DummyServer* server) {
  do {
    // accept fails once stop has shut the listener down, which ends the thread.
    int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return;
    // Replies go out as an echo and a status in two sends: without this the second waits for the peer's ACK.
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!server->setClient(client)) {
      ::close(client);
      return;
    }
    std::uint8_t* greeting = nullptr;
    std::size_t size = 0;
    std::uint8_t* wire = nullptr;
    if (build_status_reply(&greeting, &size, nullptr) != 0) {
      AGENT_ERROR("Out of memory !\n\n");
      server->setClient(-1);
      ::close(client);
      return;
    }
    // A negative rc is a negated errno. A positive rc is unknown. A zero rc with a null wire is
    // treated as out of memory.
    int rc = htonm(greeting, &wire);
    std::free(greeting);
    if (rc != 0 || !wire) {
      server->setClient(-1);
      ::close(client);
      if (rc != 0)
        AGENT_ERROR("%s\n\n", rc > 0 ? "Unknown error" : std::strerror(-rc));
      else
        AGENT_ERROR("Out of memory !\n\n");
      return;
    }
    const bool sent = sock_write(client, wire) > 0;
    std::free(wire);
    if (!sent) {
      AGENT_ERROR("Failed to send client's response\n\n");
    } else {
      // The interpreter works on a duplicate, which it closes when its read fails; the descriptor that stop
      // shuts down stays valid until it is forgotten below.
      int served = ::dup(client);
      // interpret_message can set served to a negative value; it has then closed the duplicate
      // itself.
      while (served >= 0 && server->running()) {
        rc = interpret_message(&served);
        if (served < 0) break;
        if (rc >= 0) continue;
        if (rc != agent::kPeerClosed) AGENT_ERROR("Error interpreting message: %s\n\n", std::strerror(-rc));
        break;
      }
      if (served >= 0) ::close(served);
    }
    // The client is forgotten before it is closed, so stop never shuts down a number that is
    // closed or reused.
    server->setClient(-1);
    ::close(client);
  } while (server->m_ServeAgain && server->running());
}

}  // namespace vexaov
