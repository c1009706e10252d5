/*
 * Runs a gdb remote serial protocol server on a loopback TCP port in a background thread, serving
 * one client at a time, and simulates a target behind monitor (qRcmd) commands that select a
 * context and read or write memory and registers. serve checks each packet's checksum, logs it and
 * acknowledges it, unescapes the body and hands it to handle. handle answers the few plain gdb
 * packets itself and passes monitor text to monitor, which dispatches to the memory and register
 * handlers. Memory bytes, registers, queued read values, the ComponentMap and the attached
 * TraceMemory objects are shared with the test thread under m_Lock. The test's setters arm
 * one-shot faults (NAKs, corrupt checksums, stray bytes, close, silence, a replacement reply),
 * which the serving thread consumes on the next packet or reply.
 */
#include "testing/debugserver/DebugServerSim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <emmintrin.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace debugserver {
namespace {

const char kHex[] = "0123456789abcdef";
// A poll never sleeps longer than this, which bounds how late run and serve notice m_Stop.
const int kPollMs = 20;
// How long next busy-waits on recv before it falls back to poll.
const int kSpinUs = 200;

// Returns -1 for any non-hex character, so callers can reject a pair with one test.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two lowercase digits per byte, high nibble first: "A" (0x41) gives "41".
std::string toHex(const std::string& bytes) {
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = kHex[c >> 4];
    out[2 * i + 1] = kHex[c & 15];
  }
  return out;
}

std::string toHex(const std::vector<std::uint8_t>& bytes) { return toHex(std::string(bytes.begin(), bytes.end())); }

// Hex of the hex text of the bytes, in one pass: each byte becomes four characters.
// The four characters of every byte value, made once.
struct DoubleHexTable {
  char text[256][4];
  // Byte 0x4a has the hex text "4a", whose bytes 0x34 0x61 give the entry "3461".
  DoubleHexTable() {
    for (int b = 0; b < 256; ++b) {
      const unsigned char high = static_cast<unsigned char>(kHex[b >> 4]);
      const unsigned char low = static_cast<unsigned char>(kHex[b & 15]);
      text[b][0] = kHex[high >> 4];
      text[b][1] = kHex[high & 15];
      text[b][2] = kHex[low >> 4];
      text[b][3] = kHex[low & 15];
    }
  }
};

std::string toDoubleHex(const std::vector<std::uint8_t>& bytes) {
  // Built once on first use; the static initialisation is thread-safe in C++11.
  static const DoubleHexTable table;
  std::string out(bytes.size() * 4, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) std::memcpy(&out[4 * i], table.text[bytes[i]], 4);
  return out;
}

// Sum of the bytes modulo 256, sixteen at a time.
unsigned byteSum(const std::string& text) {
  // Read as unsigned so that bytes above 0x7f add as 128 to 255.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  __m128i total = _mm_setzero_si128();
  for (; end - p >= 16; p += 16)
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()));
  // Adds the two lanes, and then the loop below adds the last 0 to 15 bytes. frame keeps only the
  // low eight bits of the result.
  unsigned sum = static_cast<unsigned>(_mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  for (; p < end; ++p) sum += *p;
  return sum;
}

bool fromHex(const std::string& text, std::string& out) {
  // Odd length is refused. On a bad digit, out keeps the bytes decoded so far.
  if (text.size() % 2) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = hexValue(text[i]), low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

// Splits on single spaces: "a  b" gives "a", "", "b", and empty text gives one empty word, so the
// size checks in monitor also reject doubled spaces.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t blank = text.find(' ', start);
    out.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) return out;
    start = blank + 1;
  }
}

bool parseNumber(const std::string& text, int base, std::uint64_t& value) {
  if (text.empty()) return false;
  std::string digits = text;
  if (base == 16) {
    // Hex needs the "0x" prefix and at least one digit after it.
    if (digits.compare(0, 2, "0x") != 0 || digits.size() == 2) return false;
    digits = digits.substr(2);
  }
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(digits.c_str(), &end, base);
  // errno catches overflow (ERANGE). The sign test refuses input that strtoull would otherwise
  // accept and negate.
  return errno == 0 && *end == '\0' && digits[0] != '-' && digits[0] != '+';
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL makes a send to a closed peer return
// an error instead of raising SIGPIPE in the test process. Returns false on an error or on a send
// of zero bytes.
bool sendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// gdbserver's compression: a run of four or more equal characters becomes the character, '*' and a count
// character (count + 29), never '#' or '$'.
std::string runLengthEncode(const std::string& body) {
  // "0000000" traces as: a run of 7, so repeat is 6; 6 + 29 is '#', so repeat drops to 5 ('"').
  // The output is "0*\"", then the seventh '0' is copied on its own, giving "0*\"0".
  std::string out;
  for (std::size_t i = 0; i < body.size();) {
    out += body[i];
    std::size_t run = 1;
    while (i + run < body.size() && body[i + run] == body[i] && run < 98) ++run;
    int repeat = static_cast<int>(run) - 1;
    while (repeat + 29 == '$' || repeat + 29 == '#') --repeat;
    // Runs of one to three characters are copied one character at a time.
    if (repeat >= 3) {
      out += '*';
      out += static_cast<char>(repeat + 29);
      // Skips the character itself and the repeats its count stands for.
      i += static_cast<std::size_t>(repeat) + 1;
    } else {
      i += 1;
    }
  }
  return out;
}

}  // namespace

DebugServerSim::DebugServerSim() {
  // SOCK_CLOEXEC keeps the descriptor out of any child process the test starts.
  m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Listener < 0) throw std::runtime_error("debug server: no socket");
  int one = 1;
  setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back into m_Port.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_Listener, 4) != 0 ||
      ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_Listener);
    throw std::runtime_error("debug server: cannot listen on the loopback interface");
  }
  m_Port = ntohs(address.sin_port);
  // The default spaces that mem commands accept; setMemorySpaces replaces them.
  m_Spaces = {"DAPv6_DM_APB", "AXI", "APB"};
  // Started last, so run never sees a half-built object.
  m_Thread = std::thread([this] { run(); });
}

DebugServerSim::~DebugServerSim() {
  // run and next look at m_Stop at least every kPollMs, so join returns soon after the current
  // wait ends. The listener is closed only after join, because run polls it.
  m_Stop = true;
  if (m_Thread.joinable()) m_Thread.join();
  ::close(m_Listener);
}

std::string DebugServerSim::url() const { return "tcp://127.0.0.1:" + std::to_string(m_Port); }

void DebugServerSim::run() {
  // Clients are served one at a time: the next accept happens only after serve returns.
  while (!m_Stop) {
    pollfd fd{m_Listener, POLLIN, 0};
    if (::poll(&fd, 1, kPollMs) <= 0) continue;
    int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      // Counted under the lock because connectionsAccepted reads it from the test thread.
      ++m_Accepted;
    }
    serve(client);
    ::close(client);
  }
}

// Reads packets until the peer hangs up, a fault closes the line, or the server stops.
void DebugServerSim::serve(int client) {
  int one = 1;
  // Small acknowledgements and replies go out at once instead of waiting behind Nagle's algorithm.
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // pending holds the bytes received but not yet consumed, and position is the next one to read.
  std::string pending;
  std::size_t position = 0;
  // Next byte from the peer: 1 on success, 0 on hang-up or stop, -1 after `timeoutMs` without data.
  auto next = [&](char& c, int timeoutMs) -> int {
    if (position < pending.size()) {
      c = pending[position++];
      return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    // The deadline applies only when timeoutMs >= 0. With -1, next waits until data arrives, the
    // peer hangs up or the server stops.
    const auto deadline = now + std::chrono::milliseconds(timeoutMs);
    // A reply's acknowledgement and the next request mostly follow within microseconds: they are looked for a
    // short while before the thread sleeps in poll, as a sleep and wake-up costs more than that wait.
    const auto spinEnd = now + std::chrono::microseconds(kSpinUs);
    while (position >= pending.size()) {
      if (m_Stop) return 0;
      char chunk[4096];
      // MSG_DONTWAIT keeps recv from blocking, so the loop can check m_Stop and the deadline
      // between attempts.
      ssize_t got = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const auto at = std::chrono::steady_clock::now();
        if (timeoutMs >= 0 && at > deadline) return -1;
        if (at < spinEnd) continue;
        pollfd fd{client, POLLIN, 0};
        ::poll(&fd, 1, kPollMs);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // 0 is an orderly hang-up, and any other error also ends the connection.
      if (got <= 0) return 0;
      // pending was fully consumed, so it is replaced rather than appended to.
      pending.assign(chunk, static_cast<std::size_t>(got));
      position = 0;
    }
    c = pending[position++];
    return 1;
  };

  for (;;) {
    char c = 0;
    if (next(c, -1) != 1) return;
    if (c != '$') continue;  // acknowledgements, interrupts and noise between packets
    std::string raw = "$", body;
    // The checksum covers the body as sent, before unescaping.
    unsigned sum = 0;
    bool restart = false;
    for (;;) {
      if (next(c, -1) != 1) return;
      // A '$' before '#' drops the partial packet and restarts parsing at that '$'.
      if (c == '$') {
        restart = true;
        break;
      }
      raw += c;
      // '#' goes into the logged raw text but not into the body or the sum.
      if (c == '#') break;
      sum += static_cast<unsigned char>(c);
      body += c;
    }
    if (restart) {
      --position;  // the '$' just read starts the packet afresh
      continue;
    }
    char high = 0, low = 0;
    if (next(high, -1) != 1 || next(low, -1) != 1) return;
    raw += high;
    raw += low;
    int h = hexValue(high), l = hexValue(low);
    // The checksum is the low eight bits of the sum: body "g" (0x67) must end in "#67".
    bool good = h >= 0 && l >= 0 && static_cast<unsigned>(h * 16 + l) == (sum & 0xFF);
    bool nak = false;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      // Only packets with a good checksum are logged, including the ones that are then NAKed on
      // purpose. Each such packet uses up one of the armed NAKs.
      if (good) m_Packets.push_back(raw);
      if (good && m_Naks > 0) {
        --m_Naks;
        nak = true;
      }
    }
    // Wakes waitForPackets, which checks the new count under the lock.
    m_Arrived.notify_all();
    if (!good || nak) {
      // The packet is not handled: the client has to resend it.
      if (!sendAll(client, "-")) return;
      continue;
    }
    // Unescape the body ('}' marks a byte XOR 0x20).
    std::string plain;
    for (std::size_t i = 0; i < body.size(); ++i) {
      // A '}' as the last byte stays literal.
      if (body[i] == '}' && i + 1 < body.size()) {
        plain += static_cast<char>(body[++i] ^ 0x20);
      } else {
        plain += body[i];
      }
    }
    Reply reply = handle(plain);
    // The acknowledgement goes out with the reply in one send (one wake-up of the client), or alone before a
    // fault or stray bytes.
    const bool ackAlone = reply.close || reply.silent || !reply.before.empty();
    if (ackAlone && !sendAll(client, "+")) return;
    // serve returns to run, which closes the client socket.
    if (reply.close) return;
    if (reply.silent) continue;
    if (!reply.before.empty() && !sendAll(client, reply.before)) return;

    int corrupt = 0;
    bool rle = false;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      // Read and reset together, so the corruption applies only to this reply.
      corrupt = m_Corrupt;
      m_Corrupt = 0;
      rle = m_Rle;
    }
    // At most 32 sends. The first `corrupt` sends have a checksum one too high, so with corrupt 2
    // and a client that NAKs both, the third send is correct.
    for (int attempt = 0; attempt < 32; ++attempt) {
      const std::string framed = frame(reply.body, attempt < corrupt, rle);
      // The '+' is prefixed only on the first send, and only when it was not already sent alone.
      if (!sendAll(client, attempt == 0 && !ackAlone ? "+" + framed : framed)) return;
      // Wait for the acknowledgement of the reply; resend on '-'.
      char ack = 0;
      int got = 0;
      // Waits up to 2000 ms for each byte.
      while ((got = next(ack, 2000)) == 1 && ack != '+' && ack != '-') {
      }
      if (got == 0) return;
      // A timeout or a '+' ends the resending. After 32 '-' replies the loop also gives up and
      // goes on to the next packet.
      if (got < 0 || ack == '+') break;
    }
  }
}

std::string DebugServerSim::frame(const std::string& body, bool corrupt, bool rle) {
  // The checksum is taken over the wire form, after run-length encoding. The body is framed as it
  // is, without escaping.
  const std::string encoded = rle ? runLengthEncode(body) : std::string();
  const std::string& wire = rle ? encoded : body;
  // "OK" is 0x4f + 0x4b = 0x9a, so it frames as "$OK#9a", or as "$OK#9b" when corrupt.
  unsigned sum = byteSum(wire);
  sum = (sum + (corrupt ? 1 : 0)) & 0xFF;
  std::string out;
  out.reserve(wire.size() + 4);
  out += '$';
  out += wire;
  out += '#';
  out += kHex[sum >> 4];
  out += kHex[sum & 15];
  return out;
}

DebugServerSim::Reply DebugServerSim::handle(const std::string& body) {
  Reply reply;
  bool replaced = false;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Close wins over silence, and each consumes only its own flag, so the other stays armed. In
    // both cases the request is not executed.
    if (m_Close) {
      m_Close = false;
      reply.close = true;
      return reply;
    }
    if (m_Silence) {
      m_Silence = false;
      reply.silent = true;
      return reply;
    }
    reply.before = m_Stray;
    m_Stray.clear();
    if (!m_Console.empty()) {
      // Console text goes out as its own 'O' packet, with the text as hex, after any stray bytes.
      reply.before += frame("O" + toHex(m_Console), false, m_Rle);
      m_Console.clear();
    }
    // The request is still executed below, so its side effects (logged commands, writes) happen,
    // but the replacement is what gets sent.
    if (m_Replace) {
      m_Replace = false;
      reply.body = m_Replacement;
      replaced = true;
    }
  }

  std::string answer;
  if (body.compare(0, 6, "qRcmd,") == 0) {
    std::string text;
    // The text after "qRcmd," is hex; bad hex gives E01, and only decoded text is logged.
    if (!fromHex(body.substr(6), text)) {
      answer = "E01";
    } else {
      std::lock_guard<std::mutex> guard(m_Lock);
      m_Commands.push_back(text);
      // monitor expects the lock to be held, which this guard provides.
      answer = monitor(text);
    }
  } else if (body.compare(0, 10, "qSupported") == 0) {
    answer = "PacketSize=4000";
  } else if (body == "?") {
    answer = "S05";
  } else if (body == "g") {
    // gdb of a 64-bit x86 host without a program expects exactly this many register bytes.
    answer = std::string(312 * 2, '0');
  } else if (body.empty()) {
  } else if (body[0] == 'H' || body == "k" || body[0] == 'D' || body.compare(0, 5, "vKill") == 0) {
    // An empty body and unknown packets get an empty reply, which the remote protocol treats as
    // unsupported.
    answer = "OK";
  } else if (body[0] == 'm' || body[0] == 'p') {
    // Direct memory and register reads are refused, so target access goes only through monitor
    // commands.
    answer = "E01";
  }
  if (!replaced) reply.body = answer;
  return reply;
}

// The low `size` bytes of value in target order: 0x11223344 with size 4 gives 44 33 22 11 for
// little-endian and 11 22 33 44 for big-endian. Positions past the eighth byte are 0.
std::vector<std::uint8_t> DebugServerSim::elementBytes(std::uint64_t value, int size) const {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    int shift = 8 * (m_BigEndian ? size - 1 - i : i);
    bytes[static_cast<std::size_t>(i)] = shift < 64 ? static_cast<std::uint8_t>(value >> shift) : 0;
  }
  return bytes;
}

// Called with the lock held. Replies: OK, E and two digits, or data as hex text encoded once more as hex.
std::string DebugServerSim::monitor(const std::string& text) {
  auto fixed = m_FixedReplies.find(text);
  // Fixed replies come before every other rule, including the context checks, and answer every
  // time rather than once.
  if (fixed != m_FixedReplies.end()) return fixed->second;
  std::vector<std::string> w = words(text);
  if (w.size() == 4 && w[0] == "ctx" && w[1] == "set" && w[2] == "current" && !w[3].empty()) {
    m_Current = w[3];
    // Changing the context drops the connection, so "ctx connect" is needed again.
    m_Connected = false;
    return "OK";
  }
  // "ctx id <x> set prop <a> <b>" is accepted and has no effect.
  if (w.size() == 7 && w[0] == "ctx" && w[1] == "id" && w[3] == "set" && w[4] == "prop") return "OK";
  if (text == "ctx connect") {
    if (m_Current.empty()) return "E02";
    m_Connected = true;
    return "OK";
  }
  if (text == "mem list-ms") {
    std::string listing = m_Listing;
    // Once setMemorySpaceListing has been called, its text is returned, even when it is empty.
    // Otherwise one space per line is listed.
    if (!m_ListingSet) {
      listing.clear();
      for (const auto& name : m_Spaces) listing += name + "\n";
    }
    return toHex(listing);
  }
  if (w.size() < 3) return "E01";
  // Target accesses name the current, connected context.
  bool access = (w[0] == "mem" && (w[1] == "read" || w[1] == "read-piped" || w[1] == "write")) ||
                (w[0] == "reg" && (w[1] == "read" || w[1] == "read-piped" || w[1] == "write"));
  if (!access) return "E01";
  // E03 when no context is connected or when the id is not the current context.
  if (!m_Connected || w[2] != m_Current) return "E03";
  if (w[0] == "mem" && w[1] == "write") return memoryWrite(w);
  if (w[0] == "mem") return memoryRead(w, w[1] == "read-piped");
  if (w[1] == "write") return registerWrite(w);
  return registerRead(w, w[1] == "read-piped");
}

// mem read[-piped] <id> 0x<address> <size> <space> <count>
std::string DebugServerSim::memoryRead(const std::vector<std::string>& w, bool piped) {
  std::uint64_t address = 0, size = 0, count = 0;
  if (w.size() != 7 || !parseNumber(w[3], 16, address) || !parseNumber(w[4], 10, size) ||
      !parseNumber(w[6], 10, count))
    return "E01";
  // E05 for an element of 0 or more than 8 bytes, or a count of 0 or more than 65536.
  if (size == 0 || size > 8 || count == 0 || count > 65536) return "E05";
  const std::string& space = w[5];
  bool known = false;
  for (const auto& name : m_Spaces) known = known || name == space;
  if (!known) return "E04";
  // Only a piped read that passed the earlier checks moves the failure countdown.
  if (piped && !pipedReadAllowed()) return "E07";
  std::vector<std::uint8_t> data;
  data.reserve(count * size);
  std::uint64_t tmcOffset = 0;
  // This fast path takes only piped four-byte reads whose address falls inside a trace memory
  // block.
  TraceMemory* piped4 = piped && size == 4 ? traceMemoryAt(m_Components.componentAt(space, address, tmcOffset)) : nullptr;
  if (piped4) {
    // A trace memory's data port drained in one go: every element reads the same register.
    data.resize(count * 4);
    std::vector<std::uint32_t> words(count);
    piped4->readRepeatedly(tmcOffset, count, words.data());
    const bool big = m_BigEndian;  // read once: the byte stores below could otherwise change it
    std::uint8_t* at = data.data();
    for (std::uint64_t i = 0; i < count; ++i, at += 4) {
      // The byte swap followed by a little-endian store writes the word most significant byte
      // first: 0x11223344 becomes 11 22 33 44.
      const std::uint32_t word = big ? __builtin_bswap32(words[i]) : words[i];
      at[0] = static_cast<std::uint8_t>(word);
      at[1] = static_cast<std::uint8_t>(word >> 8);
      at[2] = static_cast<std::uint8_t>(word >> 16);
      at[3] = static_cast<std::uint8_t>(word >> 24);
    }
    return toDoubleHex(data);
  }
  // For each element: a trace memory block (four-byte elements only), then a queued value (piped
  // reads only), then the stored bytes, with unset bytes reading 0.
  for (std::uint64_t i = 0; i < count; ++i) {
    // A piped read reads the same location again for every element.
    std::uint64_t at = piped ? address : address + i * size;
    std::uint64_t offset = 0;
    if (TraceMemory* tmc = size == 4 ? traceMemoryAt(m_Components.componentAt(space, at, offset)) : nullptr) {
      auto bytes = elementBytes(tmc->read(offset), 4);
      data.insert(data.end(), bytes.begin(), bytes.end());
      continue;
    }
    auto queue = m_MemoryQueues.find({space, at});
    if (piped && queue != m_MemoryQueues.end() && !queue->second.empty()) {
      auto bytes = elementBytes(queue->second.front(), static_cast<int>(size));
      queue->second.pop_front();
      data.insert(data.end(), bytes.begin(), bytes.end());
      continue;
    }
    for (std::uint64_t k = 0; k < size; ++k) {
      auto found = m_Memory.find({space, at + k});
      data.push_back(found == m_Memory.end() ? 0 : found->second);
    }
  }
  return toDoubleHex(data);
}

// mem write <id> 0x<address> <size> <space> <data as hex>
std::string DebugServerSim::memoryWrite(const std::vector<std::string>& w) {
  std::uint64_t address = 0, size = 0;
  std::string data;
  if (w.size() != 7 || !parseNumber(w[3], 16, address) || !parseNumber(w[4], 10, size) || !fromHex(w[6], data))
    return "E01";
  if (size == 0 || size > 8 || data.empty() || data.size() % size) return "E05";
  bool known = false;
  for (const auto& name : m_Spaces) known = known || name == w[5];
  if (!known) return "E04";
  // Named log: one entry per 32-bit word (an element of 1 or 2 bytes is one entry of its own).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> words;
  // Elements of up to four bytes are one entry each. Wider elements are taken four bytes at a
  // time, each group in target byte order.
  std::size_t step = size > 4 ? 4 : static_cast<std::size_t>(size);
  for (std::size_t k = 0; k < data.size(); k += step) {
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < step; ++b) {
      std::size_t at = m_BigEndian ? k + step - 1 - b : k + b;
      value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(data[at])) << (8 * b);
    }
    // Every word is checked before anything is applied, so one refused word rejects the whole
    // write and leaves no log entry and no stored bytes.
    if (m_Components.refusesMemory(w[5], address + k)) return "E06";
    words.push_back({address + k, value});
  }
  // The named log and the trace memory updates go in word order, and then the raw bytes are stored
  // and the whole access is logged in m_Writes.
  for (const auto& word : words) {
    m_NamedWrites.push_back(m_Components.nameMemoryWrite(w[5], word.first, word.second));
    std::uint64_t offset = 0;
    if (TraceMemory* tmc = traceMemoryAt(m_Components.componentAt(w[5], word.first, offset)))
      tmc->write(offset, static_cast<std::uint32_t>(word.second));
  }
  for (std::size_t k = 0; k < data.size(); ++k) m_Memory[{w[5], address + k}] = static_cast<std::uint8_t>(data[k]);
  m_Writes.push_back(
      Access{Access::Memory, w[5], address, static_cast<int>(size), std::vector<std::uint8_t>(data.begin(), data.end())});
  return "OK";
}

// reg read <id> 0x<number> <width>: "0x" and the value, most significant byte first.
// reg read-piped <id> 0x<number> <size> <count>: "0x" and count elements in the target's byte order.
std::string DebugServerSim::registerRead(const std::vector<std::string>& w, bool piped) {
  // count stays 1 for a plain read.
  std::uint64_t number = 0, size = 0, count = 1;
  if (w.size() != (piped ? 6u : 5u) || !parseNumber(w[3], 16, number) || !parseNumber(w[4], 10, size) ||
      (piped && !parseNumber(w[5], 10, count)))
    return "E01";
  if (size == 0 || size > 8 || count == 0 || count > 65536) return "E05";
  if (piped && !pipedReadAllowed()) return "E07";
  std::uint64_t tmcOffset = 0;
  TraceMemory* tmc = traceMemoryAt(m_Components.componentAtRegister(number, tmcOffset));
  std::vector<std::uint8_t> data;
  for (std::uint64_t i = 0; i < count; ++i) {
    // A register number inside a trace memory block reads that block. A queued value for the
    // number takes precedence over either source.
    std::uint64_t value = tmc ? tmc->read(tmcOffset) : m_Registers[number];
    auto queue = m_RegisterQueues.find(number);
    if (queue != m_RegisterQueues.end() && !queue->second.empty()) {
      value = queue->second.front();
      queue->second.pop_front();
    }
    std::vector<std::uint8_t> bytes;
    if (piped) {
      bytes = elementBytes(value, static_cast<int>(size));
    } else {
      // Most significant byte first: 0x1234 with width 4 gives 00 00 12 34.
      for (int k = static_cast<int>(size) - 1; k >= 0; --k)
        bytes.push_back(k < 8 ? static_cast<std::uint8_t>(value >> (8 * k)) : 0);
    }
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  // Double hex: the data 0x12 gives "0x12", which is sent as "30783132".
  return toHex("0x" + toHex(data));
}

// reg write <id> 0x<number> <width> <value as hex, most significant byte first>
std::string DebugServerSim::registerWrite(const std::vector<std::string>& w) {
  std::uint64_t number = 0, width = 0;
  std::string data;
  if (w.size() != 6 || !parseNumber(w[3], 16, number) || !parseNumber(w[4], 10, width) || !fromHex(w[5], data))
    return "E01";
  if (width == 0 || width > 8 || data.size() != width) return "E05";
  std::uint64_t value = 0;
  // The value is built most significant byte first, so "0102" gives 0x0102.
  for (unsigned char c : data) value = (value << 8) | c;
  // A write wider than four bytes also covers number + 1, so a refusal on either number rejects
  // it.
  if (m_Components.refusesRegister(number) || (width > 4 && m_Components.refusesRegister(number + 1))) return "E06";
  m_Registers[number] = value;
  std::uint64_t tmcOffset = 0;
  if (TraceMemory* tmc = traceMemoryAt(m_Components.componentAtRegister(number, tmcOffset)))
    tmc->write(tmcOffset, static_cast<std::uint32_t>(value));
  // A 64-bit register spans two register numbers: low half first.
  m_NamedWrites.push_back(m_Components.nameRegisterWrite(number, width > 4 ? value & 0xFFFFFFFFu : value));
  // The high half is logged under the next number.
  if (width > 4) m_NamedWrites.push_back(m_Components.nameRegisterWrite(number + 1, value >> 32));
  m_Writes.push_back(
      Access{Access::Register, "", number, static_cast<int>(width), std::vector<std::uint8_t>(data.begin(), data.end())});
  return "OK";
}

void DebugServerSim::setMemorySpaces(std::vector<std::string> names) {
  // Every setter and getter takes m_Lock, because the server thread reads and writes the same
  // state.
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Spaces = std::move(names);
}

void DebugServerSim::setMemorySpaceListing(std::string text) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Listing = std::move(text);
  // m_ListingSet stays true from here on, so the default listing is not used again.
  m_ListingSet = true;
}

void DebugServerSim::setBigEndian(bool big) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_BigEndian = big;
}

void DebugServerSim::setMemory(const std::string& space, std::uint64_t address, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // One map entry per byte, keyed by (space, address).
  for (std::size_t i = 0; i < bytes.size(); ++i) m_Memory[{space, address + i}] = bytes[i];
}

std::vector<std::uint8_t> DebugServerSim::memory(const std::string& space, std::uint64_t address,
                                                 std::size_t size) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < size; ++i) {
    auto found = m_Memory.find({space, address + i});
    // Bytes never written read as 0.
    out.push_back(found == m_Memory.end() ? 0 : found->second);
  }
  return out;
}

void DebugServerSim::setRegister(std::uint64_t number, std::uint64_t value) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Registers[number] = value;
}

std::uint64_t DebugServerSim::registerValue(std::uint64_t number) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto found = m_Registers.find(number);
  return found == m_Registers.end() ? 0 : found->second;
}

void DebugServerSim::queueRegisterReads(std::uint64_t number, std::vector<std::uint64_t> values) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // registerRead, plain or piped, takes one queued value per element in order.
  for (auto v : values) m_RegisterQueues[number].push_back(v);
}

void DebugServerSim::queueMemoryReads(const std::string& space, std::uint64_t address,
                                      std::vector<std::uint64_t> values) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Only piped reads of exactly this address take these values, and only when no trace memory
  // block covers it.
  for (auto v : values) m_MemoryQueues[{space, address}].push_back(v);
}

void DebugServerSim::addComponent(Component component) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Components.add(std::move(component));
}

void DebugServerSim::setComponentRegister(const std::string& component, const std::string& name,
                                          std::uint32_t value) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Throws for an unknown block or register. Neither the named-write log nor any trace memory is
  // touched.
  ComponentMap::Location location = m_Components.locate(component, name);
  if (location.isRegister) {
    m_Registers[location.address] = value;
    return;
  }
  // A memory location gets the four bytes in the current target byte order.
  auto bytes = elementBytes(value, 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) m_Memory[{location.space, location.address + i}] = bytes[i];
}

void DebugServerSim::addTraceMemory(const std::string& name, const std::string& space, std::uint64_t base,
                                    std::shared_ptr<TraceMemory> tmc) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // add throws on an overlap before the TraceMemory is stored. The block is found again later by
  // its name.
  m_Components.add(Component{name, space, base, TraceMemory::registerNames()});
  m_TraceMemories[name] = std::move(tmc);
}

TraceMemory* DebugServerSim::traceMemoryAt(const Component* component) const {
  // Maps a block to its trace memory by the block's name; null for a null block or a block without
  // one.
  if (!component || m_TraceMemories.empty()) return nullptr;
  auto found = m_TraceMemories.find(component->name);
  return found == m_TraceMemories.end() ? nullptr : found->second.get();
}

bool DebugServerSim::pipedReadAllowed() {
  // A countdown armed by failPipedRead: with k = 2, the first piped read goes 2 to 1 and is
  // allowed, the second goes 1 to 0 and is refused, and later reads are allowed again.
  if (m_PipedReadsToFailure <= 0) return true;
  return --m_PipedReadsToFailure != 0;
}

void DebugServerSim::failPipedRead(int k) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // 0 or a negative value disarms it.
  m_PipedReadsToFailure = k;
}

void DebugServerSim::refuseWrites(const std::string& component, const std::string& name) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Components.refuseWrites(component, name);
}

std::vector<NamedWrite> DebugServerSim::namedWrites() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_NamedWrites;
}

std::vector<Access> DebugServerSim::writes() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Writes;
}

std::vector<std::string> DebugServerSim::commands() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Commands;
}

std::vector<std::string> DebugServerSim::packets() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Packets;
}

std::string DebugServerSim::currentContext() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Current;
}

bool DebugServerSim::contextConnected() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Connected;
}

int DebugServerSim::connectionsAccepted() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Accepted;
}

bool DebugServerSim::waitForPackets(std::size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(m_Lock);
  // Counts every good packet since the server started, not since this call.
  return m_Arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_Packets.size() >= count; });
}

void DebugServerSim::nakNextPackets(int count) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Overwrites any count still left; each later good packet uses up one NAK.
  m_Naks = count;
}

void DebugServerSim::corruptNextReplies(int count) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Applies to the first `count` sends of the next reply only.
  m_Corrupt = count;
}

void DebugServerSim::sendBeforeNextReply(std::string raw) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Sent unframed, after the '+' and before the reply.
  m_Stray = std::move(raw);
}

void DebugServerSim::consoleOutputBeforeNextReply(std::string text) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Console = std::move(text);
}

void DebugServerSim::closeInsteadOfNextReply() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // The request is acknowledged, then the connection is closed without executing it.
  m_Close = true;
}

void DebugServerSim::silenceInsteadOfNextReply() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // The request is acknowledged but neither executed nor answered.
  m_Silence = true;
}

void DebugServerSim::replaceNextReply(std::string body) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Replace = true;
  m_Replacement = std::move(body);
}

void DebugServerSim::setReplyFor(const std::string& command, std::string body) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Matched against the whole decoded monitor text.
  m_FixedReplies[command] = std::move(body);
}

void DebugServerSim::setRunLengthEncoding(bool on) {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Applies to replies and console packets.
  m_Rle = on;
}

}  // namespace debugserver
