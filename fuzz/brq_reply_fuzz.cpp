// Bytes from a debug server: fed through the in-process loopback into the packet receiver and the reply wait,
// then used as double-hex text and as a server URL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "target.access/libbrq/brq.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brq_connection* connection = nullptr;
  if (brq_connection_open("memory", &connection) == 0) {
    brq_connection_set_retry_limits(connection, 4, 4);
    if (brq_connection_send_raw(connection, data, size) == 0) {
      brq_packet* reply = nullptr;
      for (int i = 0; i < 64 && brq_receive_reply(connection, &reply) != BRQ_E_RECEIVE; ++i) {
        if (reply) {
          (void)brq_packet_kind(reply);
          (void)brq_packet_error_number(reply);
        }
      }
    }
    brq_connection_close(connection);
  }
  std::vector<std::uint8_t> bytes(size / 4 + 1);
  (void)brq_hex2_decode(reinterpret_cast<const char*>(data), size, bytes.data());
  std::string text(reinterpret_cast<const char*>(data), size);
  brq_url* url = nullptr;
  if (text.find('\0') == std::string::npos && brq_url_parse(text.c_str(), &url) == 0) brq_url_free(url);
  return 0;
}
