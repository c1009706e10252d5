#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace stm {
namespace testing {

// Writes an STP (version 2 opcode set) nibble stream for tests, from the protocol's packet layouts; it shares no
// code with the decoder. Timestamps are written in the Gray encoding (VERSION 4): each field carries the low
// nibbles of the new Gray code that differ from the previous one.
class StpWriter {
 public:
  void async() {
    for (int i = 0; i < 21; ++i) nibble(0xF);
    nibble(0);
  }
  void version(unsigned v) {
    op3(0x0);
    nibble(v);
  }
  void master8(unsigned m) { nibble(0x1); value(m, 2); }
  void master16(unsigned m) { op2(0x1); value(m, 4); }
  void channel8(unsigned c) { nibble(0x3); value(c, 2); }
  void channel16(unsigned c) { op2(0x3); value(c, 4); }
  void flag() { op2(0xE); }
  void flagTs(std::uint64_t ts) { nibble(0xE); timestamp(ts); }
  void trigger(unsigned id) { op3(0x6); value(id, 2); }
  void frequency(std::uint32_t f) { op3(0x8); value(f, 8); }
  // size in bits: 4, 8, 16, 32 or 64.
  void data(unsigned size, std::uint64_t v, bool marker, bool withTs, std::uint64_t ts = 0) {
    const unsigned n = size / 4;
    const unsigned index = size == 4 ? 0 : size == 8 ? 0 : size == 16 ? 1 : size == 32 ? 2 : 3;
    if (size == 4) {
      if (marker && withTs) nibble(0xD);
      else if (!marker && !withTs) nibble(0xC);
      else op2(marker ? 0xD : 0xC);
    } else if (marker && withTs) {
      nibble(0x8 + index);
    } else if (!marker && !withTs) {
      nibble(0x4 + index);
    } else {
      op2((marker ? 0x8 : 0x4) + index);
    }
    value(v, n);
    if (withTs) timestamp(ts);
  }

  // Pads to whole bytes with a NULL nibble; low nibble first within each byte.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out((m_Nibbles.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < m_Nibbles.size(); ++i) out[i / 2] |= static_cast<std::uint8_t>(m_Nibbles[i] << ((i % 2) * 4));
    return out;
  }

 private:
  void nibble(unsigned v) { m_Nibbles.push_back(static_cast<std::uint8_t>(v & 0xF)); }
  void value(std::uint64_t v, unsigned count) {
    for (unsigned i = count; i-- > 0;) nibble(static_cast<unsigned>(v >> (4 * i)));
  }
  void op2(unsigned second) { nibble(0xF); nibble(second); }
  void op3(unsigned third) { nibble(0xF); nibble(0x0); nibble(third); }
  void timestamp(std::uint64_t ts) {
    const std::uint64_t gray = ts ^ (ts >> 1);
    unsigned count = 0;
    for (unsigned k = 16; k-- > 0;) {
      if (((gray ^ m_LastGray) >> (4 * k)) & 0xF) {
        count = k + 1;
        break;
      }
    }
    unsigned length = count;
    if (count == 13 || count == 14) { length = 13; count = 14; }
    else if (count > 14) { length = 14; count = 16; }
    nibble(length);
    value(gray, count);
    m_LastGray = gray;
  }

  std::vector<std::uint8_t> m_Nibbles;
  std::uint64_t m_LastGray = 0;
};

// Interleaves the streams of several trace sources into 16-byte formatter frames: each frame starts with an
// immediate ID change and carries up to 14 bytes of one source; even bytes keep bit 0 in the auxiliary byte.
inline std::vector<std::uint8_t> formatFrames(const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>& sources,
                                              std::size_t piece) {
  std::vector<std::uint8_t> out;
  std::vector<std::size_t> offsets(sources.size(), 0);
  bool more = true;
  while (more) {
    more = false;
    for (std::size_t s = 0; s < sources.size(); ++s) {
      const auto& data = sources[s].second;
      std::size_t& offset = offsets[s];
      if (offset >= data.size()) continue;
      std::size_t take = std::min<std::size_t>({piece, 14, data.size() - offset});
      // A partial frame must end before an even byte, where the change to the null source goes.
      if (take < 14 && take % 2 == 0) --take;
      std::uint8_t frame[16] = {0};
      frame[0] = static_cast<std::uint8_t>((sources[s].first << 1) | 1);
      std::size_t used = 0;
      for (int position = 1; position < 15; ++position) {
        // After the payload, an ID change to the null source; what follows it is discarded.
        if (used == take) {
          if (position == static_cast<int>(take) + 1) frame[position] = 0x01;
          continue;
        }
        const std::uint8_t byte = data[offset + used++];
        if (position % 2 == 1) {
          frame[position] = byte;
        } else {
          frame[position] = static_cast<std::uint8_t>(byte & 0xFE);
          if (byte & 1) frame[15] |= static_cast<std::uint8_t>(1u << (position / 2));
        }
      }
      offset += take;
      out.insert(out.end(), frame, frame + 16);
      more = more || offset < data.size();
    }
  }
  return out;
}

// An STP stream like a busy STM's, of about `bytes`: mostly 8- and 32-bit data with Gray timestamps on the 2,048
// channels of 8 masters, some 16- and 64-bit data, flags and markers. `ts` carries the timestamp from one call to
// the next; the first call (`start`) begins with ASYNC and VERSION.
inline std::vector<std::uint8_t> randomStream(std::size_t bytes, std::mt19937_64& random, std::uint64_t& ts,
                                              bool start) {
  std::vector<std::uint8_t> out;
  while (out.size() < bytes) {
    // A writer per batch keeps packing linear; each batch ends on a whole byte (a NULL nibble pads it).
    StpWriter writer;
    if (start) {
      writer.async();
      writer.version(4);
      start = false;
    }
    for (int i = 0; i < 4096; ++i) {
      const unsigned pick = random() % 32;
      if (pick == 0) {
        writer.master8(random() % 8);
      } else if (pick < 4) {
        writer.channel8(random() % 256);
      } else if (pick == 4) {
        writer.flag();
      } else {
        static const unsigned sizes[] = {8, 8, 8, 32, 32, 32, 16, 64};
        const unsigned size = sizes[random() % 8];
        const std::uint64_t value = size == 64 ? random() : random() & ((std::uint64_t(1) << size) - 1);
        const bool withTs = random() % 4 != 0;
        if (withTs) ts += 1 + random() % 2000;
        writer.data(size, value, random() % 16 == 0, withTs, ts);
      }
    }
    const auto batch = writer.bytes();
    out.insert(out.end(), batch.begin(), batch.end());
  }
  return out;
}

}  // namespace testing
}  // namespace stm
