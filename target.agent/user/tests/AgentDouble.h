/*
 * The constructor listens on a loopback port and starts a thread that serves one client at a time:
 * it sends the greeting, then reads length-prefixed requests until the client goes. The script,
 * recorded requests, read value, current client and stop flag are shared between that thread and
 * the test, all under `m_Lock`. The destructor sets the stop flag and shuts both sockets down to
 * wake a blocked accept or recv, then joins the thread. A test can therefore inspect requests()
 * once its call has returned.
 */
#pragma once
// A target agent for tests whose every byte is written by hand: it greets each client with a chosen message, records
// each request as it arrived and answers from a script; without a scripted step a memory read is answered with its
// echo carrying `readValue` and a success status, anything else with a success status.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace agenttest {

using Bytes = std::vector<std::uint8_t>;

// "00 00 00 02 05 00" -> bytes.
inline Bytes hex(const std::string& text) {
  // Tokens are parsed as base 16; a non-hex token makes stoul throw, and values above 0xFF are cut
  // to their low byte.
  Bytes out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) out.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
  return out;
}

// Length 2, type 5, code 0: a status with no text.
inline Bytes successStatus() { return hex("00 00 00 02 05 00"); }

// The length is 2 fixed bytes plus the text plus its NUL, but only the low length byte is set, so
// texts up to 252 characters fit. "x" gives 00 00 00 04 05 01 78 00.
inline Bytes failureStatus(const std::string& text) {
  Bytes out = hex("00 00 00 00 05 01");
  out[3] = static_cast<std::uint8_t>(2 + text.size() + 1);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

class AgentDouble {
 public:
  // Send writes `bytes`. Close drops the connection without an answer. Silence answers nothing
  // more and just drains input until the client closes.
  struct Step {
    enum Kind { Send, Close, Silence } kind = Send;
    Bytes bytes;
  };

  explicit AgentDouble(Bytes greeting = successStatus()) : m_Greeting(std::move(greeting)) {
    m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname then
    // reads back.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(m_Listener, 4) != 0)
      throw std::runtime_error("agent double cannot listen");
    socklen_t size = sizeof local;
    ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&local), &size);
    m_Port = ntohs(local.sin_port);
    m_Thread = std::thread([this] { serve(); });
  }

  ~AgentDouble() {
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      // The flag is set under the lock before the shutdowns, so serve sees it after accept
      // returns. Shutting the client down wakes a blocked recv, and shutting the listener down
      // makes accept fail so that join can return.
      m_Stop = true;
      if (m_Client >= 0) ::shutdown(m_Client, SHUT_RDWR);
    }
    ::shutdown(m_Listener, SHUT_RDWR);
    m_Thread.join();
    ::close(m_Listener);
  }

  int port() const { return m_Port; }

  // Steps are used first in, first out, one per request, before any default answer.
  void script(Step step) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Script.push_back(std::move(step));
  }
  void answer(Bytes bytes) { script({Step::Send, std::move(bytes)}); }
  void setReadValue(std::uint64_t value) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ReadValue = value;
  }

  // Returns a copy, taken under the lock.
  std::vector<Bytes> requests() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Requests;
  }
  int accepted() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Accepted;
  }

 private:
  // Fails on error or close, even after a partial read.
  static bool readAll(int sock, std::uint8_t* to, std::size_t count) {
    while (count) {
      ssize_t rc = ::recv(sock, to, count, 0);
      if (rc <= 0) return false;
      to += rc;
      count -= static_cast<std::size_t>(rc);
    }
    return true;
  }
  static void sendAll(int sock, const Bytes& bytes) {
    // A single send whose result is ignored; empty bytes, as in Close and Silence steps, send
    // nothing.
    if (!bytes.empty()) (void)::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  void serve() {
    for (;;) {
      int client = ::accept(m_Listener, nullptr, nullptr);
      // A failed accept, as after the destructor's shutdown, ends the thread.
      if (client < 0) return;
      {
        std::lock_guard<std::mutex> guard(m_Lock);
        // A connection accepted after stop is closed at once.
        if (m_Stop) {
          ::close(client);
          return;
        }
        m_Client = client;
        ++m_Accepted;
      }
      sendAll(client, m_Greeting);
      serveClient(client);
      {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Client = -1;
      }
      ::close(client);
    }
  }

  void serveClient(int client) {
    for (;;) {
      std::uint8_t head[4];
      if (!readAll(client, head, 4)) return;
      // The 4-byte length is big-endian.
      const std::uint32_t length = std::uint32_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
      Bytes request(head, head + 4);
      request.resize(4 + length);
      if (!readAll(client, request.data() + 4, length)) return;
      Step step;
      std::uint64_t value;
      {
        std::lock_guard<std::mutex> guard(m_Lock);
        // The request is recorded before its step is taken, so requests answered by Close or
        // Silence still appear.
        m_Requests.push_back(request);
        value = m_ReadValue;
        if (!m_Script.empty()) {
          step = m_Script.front();
          m_Script.pop_front();
        } else {
          step.bytes = defaultAnswer(request, value);
        }
      }
      if (step.kind == Step::Close) return;
      // Silence keeps the connection open and reads until the client closes or the destructor
      // shuts it down.
      if (step.kind == Step::Silence) {
        std::uint8_t ignored;
        while (::recv(client, &ignored, 1, 0) > 0) {
        }
        return;
      }
      sendAll(client, step.bytes);
    }
  }

  static Bytes defaultAnswer(const Bytes& request, std::uint64_t value) {
    Bytes out;
    // A 23-byte type 0, operation 0 request is a memory read. It is echoed with `value` big-endian
    // at offset 15, then the status, in one send. For 0xCAFEF00D, bytes 15 to 22 become 00 00 00
    // 00 CA FE F0 0D.
    if (request.size() == 23 && request[4] == 0 && request[5] == 0) {
      out = request;
      for (int i = 0; i < 8; ++i) out[15 + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    }
    Bytes status = successStatus();
    out.insert(out.end(), status.begin(), status.end());
    return out;
  }

  Bytes m_Greeting;
  int m_Listener = -1;
  int m_Port = 0;
  std::thread m_Thread;
  mutable std::mutex m_Lock;
  bool m_Stop = false;
  // -1 whenever no client is being served; the destructor reads it to decide whether to shut a
  // client down.
  int m_Client = -1;
  int m_Accepted = 0;
  std::uint64_t m_ReadValue = 0;
  std::deque<Step> m_Script;
  std::vector<Bytes> m_Requests;
};

}  // namespace agenttest
