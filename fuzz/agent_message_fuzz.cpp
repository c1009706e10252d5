// Bytes from a target-agent peer: converted by ntohm, served by the local agent's interpreter over a socket pair,
// and answered to the agent client (greeting, echoes and statuses) over loopback TCP.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "target.agent/user/communication.h"

namespace {

void convert(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  std::uint32_t length;
  std::memcpy(&length, data, 4);
  length = ntohl(length);
  // Clamping to one past the limit bounds the buffer while keeping the length over the limit:
  // 0xFFFFFFFF becomes kMaxMessageLength + 1.
  if (length > agent::kMaxMessageLength) length = agent::kMaxMessageLength + 1;  // refused before any read
  // The buffer holds at least the 4-byte header plus the declared body, zero-padded past the
  // input, so ntohm never reads beyond it.
  std::vector<std::uint8_t> message(std::max<std::size_t>(size, 4 + static_cast<std::size_t>(length)), 0);
  std::memcpy(message.data(), data, size);
  std::uint8_t* host = nullptr;
  // The reverse conversion is tried only when ntohm succeeded and produced a message; both results
  // are released with free.
  if (ntohm(message.data(), &host) == 0 && host) {
    std::uint8_t* back = nullptr;
    (void)htonm(host, &back);
    std::free(back);
  }
  std::free(host);
}

void drain(int sock) {
  std::uint8_t sink[65536];
  // Non-blocking reads empty whatever the interpreter has written so far, so its replies do not
  // pile up across rounds.
  while (::recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
}

void interpret(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
  std::size_t sent = 0;
  int agentSide = pair[0];
  ::fcntl(pair[1], F_SETFL, O_NONBLOCK);
  // Up to 64 rounds, ending early once interpret_message leaves a negative descriptor in
  // agentSide.
  for (int i = 0; i < 64 && agentSide >= 0; ++i) {
    while (sent < size) {
      ssize_t rc = ::send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
      if (rc <= 0) break;
      sent += static_cast<std::size_t>(rc);
    }
    // Closing the write side after all input is sent lets the interpreter see end of stream.
    if (sent == size) ::shutdown(pair[1], SHUT_WR);
    (void)interpret_message(&agentSide);
    drain(pair[1]);
  }
  if (agentSide >= 0) ::close(agentSide);
  ::close(pair[1]);
}

int listener() {
  // One loopback listener for all inputs; port zero lets the system choose a port, read back by
  // getsockname.
  static int sock = [] {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::listen(s, 4);
    return s;
  }();
  return sock;
}

void answerClient(const std::uint8_t* data, std::size_t size) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(listener(), reinterpret_cast<sockaddr*>(&local), &length);
  // The peer plays the server: sends the input as its reply, then reads until the client closes.
  std::thread peer([&] {
    int client = ::accept(listener(), nullptr, nullptr);
    if (client < 0) return;
    (void)::send(client, data, size, MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
    std::uint8_t sink[4096];
    while (::recv(client, sink, sizeof sink, 0) > 0) {
    }
    ::close(client);
  });
  if (agent_connect("127.0.0.1", ntohs(local.sin_port)) == 0) {
    std::uint64_t value = 0;
    std::uint8_t bytes[16] = {};
    (void)io_read(0x1000, &value, 4);
    (void)reg_read("r", &value);
    (void)ddr_reserve(64, &value);
    (void)ddr_read_bytes(0x2000, sizeof bytes, bytes);
    (void)io_write(0x1000, 1, 4);
  }
  // Closing the client ends the peer's read loop, so join can return.
  agent_close();
  peer.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once: quiet logging and a 2-second timeout bound each wait.
  static bool quiet = [] {
    logging_agent_set_verbose(false);
    agent_set_timeout_ms(2000);
    return true;
  }();
  (void)quiet;
  convert(data, size);
  interpret(data, size);
  answerClient(data, size);
  return 0;
}
