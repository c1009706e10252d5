// The agent side of the protocol: one request is received, carried out through the registered agent operations
// and answered with an echo (for reads) and a status.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "target.agent/user/communication.h"

using namespace agent;

namespace {

std::atomic<const agent_operations*> g_operations{nullptr};

struct FreeDeleter {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// The C library's text for a negated errno code; "Unknown error" for a positive one.
const char* codeText(int rc) { return rc > 0 ? "Unknown error" : std::strerror(-rc); }

const char* resultText(int rc) { return rc == 0 ? nullptr : codeText(rc); }

// Sends a host-form message back as the echo of a read; the text of what went wrong, or `readText` when the echo
// went out.
const char* sendEcho(int client, std::uint8_t* host, const char* readText) {
  std::uint8_t* wire = nullptr;
  int rc = htonm(host, &wire);
  Buffer owned(wire);
  if (rc != 0) return codeText(rc);
  if (!wire) return "Out of memory";
  if (sock_write(client, wire) <= 0) return "Failed to send reply to a client";
  return readText;
}

}  // namespace

void register_agent_operations(const agent_operations* operations) { g_operations = operations; }

const agent_operations& registered_agent_operations() {
  const agent_operations* operations = g_operations.load();
  return operations ? *operations : logging_agent_operations;
}

int build_status_reply(std::uint8_t** buffer, std::size_t* size, const char* text) {
  const std::size_t textSize = text ? std::strlen(text) + 1 : 0;
  const std::size_t needed = kLengthSize + kStatusFixedLength + textSize;
  if (!*buffer || *size < needed) {
    auto* grown = static_cast<std::uint8_t*>(std::realloc(*buffer, needed));
    if (!grown) return -ENOMEM;
    *buffer = grown;
    *size = needed;
  }
  putLength(*buffer, static_cast<std::uint32_t>(kStatusFixedLength + textSize));
  (*buffer)[kTypeOffset] = kStatus;
  (*buffer)[kStatusCode] = text ? 1 : 0;
  if (text) std::memcpy(*buffer + kStatusText, text, textSize);
  return 0;
}

const char* execute_memop(int client, std::uint8_t* message) {
  if (!message) return "m is NULL";
  const std::uint8_t code = message[kMemWidthCode];
  if (code > 3) return "Invalid data length";
  const auto width = static_cast<std::uint8_t>(1u << code);
  const std::uint64_t address = getField64(message, kMemAddress);
  const agent_operations& ops = registered_agent_operations();
  switch (message[kMemOperation]) {
    case 1:
      return resultText(ops.mem_write(address, getField64(message, kMemData), width));
    case 0: {
      std::uint64_t value = 0;
      const char* text = resultText(ops.mem_read(address, &value, width));
      putField64(message, kMemData, value);
      return sendEcho(client, message, text);
    }
    default:
      return "Invalid memory operation";
  }
}

const char* execute_regop(int client, std::uint8_t* message) {
  if (!message) return "m is NULL";
  const char* name = reinterpret_cast<const char*>(message + kRegName);
  const agent_operations& ops = registered_agent_operations();
  switch (message[kRegOperation]) {
    case 1:
      return ops.reg_write(name, getField64(message, kRegValue)) == 0 ? nullptr : "register write failure";
    case 0: {
      std::uint64_t value = 0;
      const char* text = ops.reg_read(name, &value) == 0 ? nullptr : "Register read failure";
      putField64(message, kRegValue, value);
      return sendEcho(client, message, text);
    }
    default:
      return "Invalid register operation";
  }
}

const char* execute_resop(int client, std::uint8_t* message) {
  if (!message) return "m is NULL";
  const agent_operations& ops = registered_agent_operations();
  switch (message[kResOperation]) {
    case 0: {
      std::uint64_t address = getField64(message, kResSecond);
      const char* text = resultText(ops.ddr_reserve(getField64(message, kResFirst), &address));
      putField64(message, kResSecond, address);
      return sendEcho(client, message, text);
    }
    case 1:
      return resultText(ops.ddr_res_op1(getField64(message, kResSecond)));
    case 2:
      return resultText(ops.ddr_res_op2());
    default:
      return "Invalid ddr operation";
  }
}

const char* execute_ddrop(int client, std::uint8_t* message) {
  if (!message) return "m is NULL";
  const std::uint64_t n = getField64(message, kDdrCount);
  const std::uint64_t address = getField64(message, kDdrAddress);
  const agent_operations& ops = registered_agent_operations();
  switch (message[kDdrOperation]) {
    case 1:
      return resultText(ops.ddr_write(address, n, message + kDdrData));
    case 0: {
      // The request's own buffer already has room for the n bytes: the message was checked to hold them.
      int rc = ops.ddr_read(address, n, message + kDdrData);
      if (rc != 0) return codeText(rc);
      // The bytes were read in target order; the echo carries them as elements of width 1.
      message[kDdrWidth] = 1;
      return sendEcho(client, message, nullptr);
    }
    default:
      return "Invalid ddr operation";
  }
}

int interpret_message(int* client) {
  std::uint8_t* wire = nullptr;
  int rc = recv_sock_message(*client, &wire);
  if (rc != 0) {
    std::free(wire);
    ::close(*client);
    *client = -1;
    return rc;
  }
  Buffer ownedWire(wire);
  const std::size_t wireSize = kLengthSize + __builtin_bswap32(messageLength(wire));
  std::uint8_t* host = nullptr;
  // A whole message of a type no agent knows is answered, not refused: the connection stays in step.
  const bool unknownType = wireSize > kTypeOffset && wire[kTypeOffset] > kStatus;
  rc = unknownType ? 0 : ntohm(wire, &host);
  if (rc != 0) return rc;
  // Type 4 was converted in place and stays in the received buffer.
  std::uint8_t* request = host ? host : ownedWire.release();
  std::size_t size = wireSize;
  const char* text = nullptr;
  switch (request[kTypeOffset]) {
    case kMemoryAccess: text = execute_memop(*client, request); break;
    case kRegisterAccess: text = execute_regop(*client, request); break;
    case kDdrResource: text = execute_resop(*client, request); break;
    case kDdrTransfer: text = execute_ddrop(*client, request); break;
    default: text = "Invalid operation"; break;
  }
  rc = build_status_reply(&request, &size, text);
  Buffer reply(request);
  if (rc != 0) return rc;
  std::uint8_t* replyWire = nullptr;
  rc = htonm(reply.get(), &replyWire);
  Buffer ownedReply(replyWire);
  if (rc != 0) return rc;
  if (!replyWire) return -ENOMEM;
  return static_cast<int>(sock_write(*client, replyWire));
}
