/*
 * Checks the STP packet decoder in StmDecoderBase by feeding it hexadecimal nibble text, or bytes
 * from the test writer, and comparing a text log of every callback. Recorder appends input to the
 * decoder's buffer, calls decodeStream until it returns false, then compacts. Each log line
 * records master, channel, opcode and timestamp as they stand when the callback runs. The tests
 * cover packets that end at the buffer's end, packets followed by more stream, chunked input, a
 * throwing callback, the ASYNC hunt and buffer trimming.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>

#include "stm/StmDecoderBase.h"
#include "stm/tests/StpTestStream.h"
#include "stm/tests/StpWriter.h"

namespace stm {
namespace {

using testing::fs;
using testing::nibbles;

// Records every callback as one line of text together with the stream state.
class Recorder : public StmDecoderBase {
 public:
  Recorder(bool requireAsync, int format) : StmDecoderBase(requireAsync, format) {}

  // Every true return from decodeStream increments `decoded`. compactBuffer runs last, so the
  // tests can check how much of the buffer is kept.
  void feed(const std::vector<std::uint8_t>& bytes) {
    m_Buffer.insert(m_Buffer.end(), bytes.begin(), bytes.end());
    while (decodeStream()) ++decoded;
    compactBuffer();
  }

  std::string log;
  int decoded = 0;
  std::uint64_t timestamp() const { return m_Timestamp; }
  std::uint16_t master() const { return m_Master; }
  std::uint16_t channel() const { return m_Channel; }
  std::size_t bufferSize() const { return m_Buffer.size(); }
  std::uint32_t packetCount() const { return m_PacketCount; }
  // Lets TimestampFieldMerging start from a known value, so the effect of a single field can be
  // read off directly.
  void setTimestamp(std::uint64_t ts) { m_Timestamp = ts; }

 protected:
  void onData(std::uint8_t size, std::uint64_t value, bool marker) override {
    line() << "data " << int(size) << " 0x" << std::hex << value << std::dec << (marker ? " M" : "");
  }
  void onUserData(std::uint8_t size, std::uint64_t value) override {
    line() << "user " << int(size) << " 0x" << std::hex << value;
  }
  void onTrigger(std::uint8_t id) override { line() << "trig " << int(id); }
  void onFrequency(std::uint32_t f) override { line() << "freq " << f; }
  void onFlag() override { line() << "flag"; }
  void onXSync(std::uint8_t v) override { line() << "xsync " << int(v); }
  void onError(std::uint8_t kind, std::uint8_t code) override { line() << "error " << int(kind) << " " << int(code); }
  void onDecodeError(const char* message) override { line() << "decode error: " << message; }
  void onSync() override { line() << "sync"; }

 private:
  // Flushes the previous line first, then writes the prefix from the decoder's current state, with
  // the opcode in hex. The caller appends the event text to the returned stream.
  std::ostream& line() {
    flushLine();
    m_Line << "m" << m_Master << " c" << m_Channel << " op" << std::hex << m_Opcode << std::dec << " ts" << m_Timestamp
           << ": ";
    m_Open = true;
    return m_Line;
  }
  // A line reaches `log` only when the next callback starts or finish runs. A callback that throws
  // before calling line() leaves nothing behind.
  void flushLine() {
    if (m_Open) log += m_Line.str() + "\n";
    m_Line.str("");
    m_Open = false;
  }

 public:
  // Must be called before reading the result, because the last line is still open in m_Line.
  std::string finish() {
    flushLine();
    return log;
  }

 private:
  std::ostringstream m_Line;
  bool m_Open = false;
};

// One row holds the decoder settings, the input as text for nibbles(), and the whole expected log
// ("" when no callback may fire).
struct BaseCase {
  const char* name;
  bool requireAsync;
  int format;
  std::string stream;  // nibbles
  std::string expected;
};

TEST(StmDecoderBaseTest, PacketTable) {
  // In "F11234 156 4AB", M16 sets master 0x1234 and M8 then replaces only the low byte with 0x56,
  // giving 0x1256 = 4694. Likewise C16 0xABCD followed by C8 0x01 gives 0xAB01 = 43777.
  const BaseCase table[] = {
      {"M8 then waiting D8", false, 3, "1234", ""},
      {"M16 then M8 keeps the upper byte", false, 3, "F11234 156 4AB",
       "m4694 c0 op4 ts0: data 8 0xab\n"},
      {"C16 then C8", false, 3, "F3ABCD 301 4CD", "m0 c43777 op4 ts0: data 8 0xcd\n"},
      {"data sizes", false, 3, "412 51234 612345678 71234567890ABCDEF C7",
       "m0 c0 op4 ts0: data 8 0x12\nm0 c0 op5 ts0: data 16 0x1234\nm0 c0 op6 ts0: data 32 0x12345678\n"
       "m0 c0 op7 ts0: data 64 0x1234567890abcdef\nm0 c0 opc ts0: data 4 0x7\n"},
      {"marker and timestamp forms", false, 3, "D9 2 12 FD5 FC6 1 3 F812 F4AB 1 7",
       "m0 c0 opd ts18: data 4 0x9 M\nm0 c0 opfd ts18: data 4 0x5 M\nm0 c0 opfc ts19: data 4 0x6\n"
       "m0 c0 opf8 ts19: data 8 0x12 M\nm0 c0 opf4 ts23: data 8 0xab\n"},
      {"flag forms", false, 3, "FE E 1 5", "m0 c0 opfe ts0: flag\nm0 c0 ope ts5: flag\n"},
      {"errors reset master and channel", false, 3, "F10005 302 21F F203",
       "m5 c0 op2 ts0: error 1 31\nm0 c0 opf2 ts0: error 0 3\n"},
      {"user sizes", false, 3, "F02F 0123456789ABCDEF F020 A F031 12 1 4",
       "m0 c0 opf02 ts0: user 64 0x123456789abcdef\nm0 c0 opf02 ts0: user 4 0xa\nm0 c0 opf03 ts4: user 8 0x12\n"},
      {"trigger frequency xsync", false, 3, "F060A F07FF 2 AB F0800000010 F0A 33 F0B 44 1 1",
       "m0 c0 opf06 ts0: trig 10\nm0 c0 opf07 ts171: trig 255\nm0 c0 opf08 ts171: freq 16\n"
       "m0 c0 opf0a ts171: xsync 51\nm0 c0 opf0b ts161: xsync 68\n"},
      {"unsupported opcode", false, 3, "F0D 4", "m0 c0 opf0d ts0: decode error: Unsupported STM opcode 0xf0d\n"},
      {"version resets and selects format", false, 3, "F1 0012 F003 411 F01 2 56",
       "m0 c0 op4 ts0: data 8 0x11\n"},
      {"version 6 then timestamped packet", false, 3, "F006 " + fs(22) + "0 E1",
       "m0 c0 opf00 ts0: decode error: Not supported STP version\nm0 c0 opf00 ts0: sync\n"
       "m0 c0 ope ts0: decode error: Invalid Timestamp format\n"},
      {"async forms", false, 3, fs(30) + "0 FE " + fs(20) + "0" + fs(21) + "0",
       "m0 c0 opfe ts0: flag\nm0 c0 opff ts0: decode error: Expected 21 0xf's in a row.\nm0 c0 opff ts0: sync\n"},
      {"async not zero terminated", false, 3, fs(21) + "5 " + fs(21) + "0 FE",
       "m0 c0 opff ts0: decode error: ASYNC instr not 0 terminated.\nm0 c0 opff ts0: sync\nm0 c0 opfe ts0: flag\n"},
      {"hunt does not add runs", true, 3, fs(10) + "3" + fs(11) + "0 FE", ""},
      {"hunt finds 21", true, 3, fs(10) + "3" + fs(21) + "0 FE", "m0 c0 op0 ts0: sync\nm0 c0 opfe ts0: flag\n"},
      {"timestamp size 15", false, 3, "E F", "m0 c0 ope ts0: decode error: Invalid timestamp size\n"},
      {"time packet forms", false, 3, "F04 03 2 12 F04 11 1 7 FE F04 05 1",
       "m0 c0 opfe ts18: flag\nm0 c0 opf04 ts18: decode error: Invalid timestamp format\n"},
      {"NULL at the end", false, 3, "0", ""},
  };
  // Each row gets a fresh decoder, so no state carries over between rows. A packet left incomplete
  // at the end, as in "1234", produces no line.
  for (const BaseCase& row : table) {
    Recorder decoder(row.requireAsync, row.format);
    decoder.feed(nibbles(row.stream));
    EXPECT_EQ(decoder.finish(), row.expected) << row.name;
  }
}

TEST(StmDecoderBaseTest, TimestampFieldMerging) {
  // Each field follows an E packet and ends with a NULL nibble. In format 3, "2 9A" replaces the
  // low two nibbles of 0x5678, giving 0x569A. Format 2 adds 0x9A. Format 4 reads the field as
  // Gray: 5 is Gray 7, the field makes it Gray 2, which is binary 3. Format 1 leaves 9 untouched.
  const struct {
    int format;
    std::uint64_t start;
    std::string field;
    std::uint64_t expected;
  } table[] = {
      {3, 0x5678, "2 9A", 0x569A},
      {2, 0x5678, "2 9A", 0x5678 + 0x9A},
      {3, 0x1, "D 12345678901234", 0x12345678901234},
      {3, 0x1, "E 123456789ABCDEF0", 0x123456789ABCDEF0},
      {3, 0x77, "0", 0x77},
      {4, 5, "1 2", 3},
      {1, 9, "12", 9},
  };
  for (const auto& row : table) {
    Recorder decoder(false, row.format);
    decoder.setTimestamp(row.start);
    decoder.feed(nibbles("E" + row.field + "0"));
    EXPECT_EQ(decoder.timestamp(), row.expected) << row.format << " " << row.field;
  }
}

// Packets with a long stream behind them, which the decoder reads without checking for the end of the buffer: the
// same answers as at the end of a stream, and a malformed timestamp still reported.
TEST(StmDecoderBaseTest, PacketsFollowedByMoreStream) {
  const std::string more(80, '0');  // 40 bytes of NULL packets
  // In the Gray rows, fields 1 and 3 give ts1 and ts2, and field 10 gives Gray 0x10, which is
  // binary 31. Lengths D and E carry 14 and 16 nibbles, matching StpWriter.
  const BaseCase table[] = {
      {"M16 then M8 keeps the upper byte", false, 3, "F11234 156 4AB", "m4694 c0 op4 ts0: data 8 0xab\n"},
      {"C16 then C8", false, 3, "F3ABCD 301 4CD", "m0 c43777 op4 ts0: data 8 0xcd\n"},
      {"data sizes", false, 3, "412 51234 612345678 71234567890ABCDEF C7",
       "m0 c0 op4 ts0: data 8 0x12\nm0 c0 op5 ts0: data 16 0x1234\nm0 c0 op6 ts0: data 32 0x12345678\n"
       "m0 c0 op7 ts0: data 64 0x1234567890abcdef\nm0 c0 opc ts0: data 4 0x7\n"},
      {"marker and timestamp forms", false, 3,
       "D9 2 12 FD5 FC6 1 3 F812 F4AB 1 7 9ABCD 4 1234 FAFEDCBA98 FB0123456789ABCDEF",
       "m0 c0 opd ts18: data 4 0x9 M\nm0 c0 opfd ts18: data 4 0x5 M\nm0 c0 opfc ts19: data 4 0x6\n"
       "m0 c0 opf8 ts19: data 8 0x12 M\nm0 c0 opf4 ts23: data 8 0xab\nm0 c0 op9 ts4660: data 16 0xabcd M\n"
       "m0 c0 opfa ts4660: data 32 0xfedcba98 M\nm0 c0 opfb ts4660: data 64 0x123456789abcdef M\n"},
      {"timestamp forms 13 and 14", false, 3, "8 12 D 12345678901234 F5 3456 E 123456789ABCDEF0",
       "m0 c0 op8 ts5124095575331380: data 8 0x12 M\nm0 c0 opf5 ts1311768467463790320: data 16 0x3456\n"},
      {"timestamp size 15", false, 3, "8 12 F", "m0 c0 op8 ts0: decode error: Invalid timestamp size\n"},
      {"flag forms", false, 3, "FE E 1 5 E 2 12",
       "m0 c0 opfe ts0: flag\nm0 c0 ope ts5: flag\nm0 c0 ope ts18: flag\n"},
      {"flags with Gray timestamps", false, 4, "E 1 1 FE E 1 3",
       "m0 c0 ope ts1: flag\nm0 c0 opfe ts1: flag\nm0 c0 ope ts2: flag\n"},
      {"Gray timestamps", false, 4, "8 12 1 1 8 34 1 3 8 56 2 10",
       "m0 c0 op8 ts1: data 8 0x12 M\nm0 c0 op8 ts2: data 8 0x34 M\nm0 c0 op8 ts31: data 8 0x56 M\n"},
      {"delta timestamps", false, 2, "8 12 2 10 8 34 1 5",
       "m0 c0 op8 ts16: data 8 0x12 M\nm0 c0 op8 ts21: data 8 0x34 M\n"},
      {"timestamp skipped", false, 1, "8 12 AB 4 34", "m0 c0 op8 ts0: data 8 0x12 M\nm0 c0 op4 ts0: data 8 0x34\n"},
  };
  // Same check as PacketTable, except each row now ends in 80 NULL packets that log nothing.
  for (const BaseCase& row : table) {
    Recorder decoder(row.requireAsync, row.format);
    decoder.feed(nibbles(row.stream + more));
    EXPECT_EQ(decoder.finish(), row.expected) << row.name;
  }
}

// A long stream of every common packet with Gray timestamps of all field lengths, written by the test's own
// writer, which also says what each packet must report: fed whole and in pieces of 13 bytes.
TEST(StmDecoderBaseTest, LongWrittenStreamDecodesAsWritten) {
  // The fixed seed makes the stream and its expected log the same on every run.
  std::mt19937_64 random(7);
  testing::StpWriter writer;
  writer.version(4);
  std::ostringstream expected;
  unsigned master = 0, channel = 0;
  std::uint64_t ts = 0;
  for (int i = 0; i < 20000; ++i) {
    // Out of 16 picks: one changes master, one changes channel, one writes a flag, and 13 write a
    // data packet.
    const unsigned pick = random() % 16;
    if (pick == 0) {
      master = random() % 256;
      // The expected log assumes the decoder resets the channel to 0 on every M8.
      channel = 0;
      writer.master8(master);
    } else if (pick == 1) {
      channel = random() % 256;
      writer.channel8(channel);
    } else if (pick == 2) {
      writer.flag();
      expected << "m" << master << " c" << channel << " opfe ts" << ts << ": flag\n";
    } else {
      static const unsigned sizes[] = {4, 8, 16, 32, 64};
      const unsigned size = sizes[random() % 5];
      // Values are masked to the packet size. The 64-bit case is kept apart because shifting a
      // 64-bit 1 by 64 is undefined.
      const std::uint64_t value = size == 64 ? random() : random() & ((std::uint64_t(1) << size) - 1);
      const bool marker = random() % 2 == 0, withTs = random() % 2 == 0;
      // One timestamped packet in eight jumps to a random 64-bit time, so long Gray fields get
      // written. Otherwise the time steps 1 to 5000 ahead.
      if (withTs) ts = random() % 8 == 0 ? random() : ts + 1 + random() % 5000;
      writer.data(size, value, marker, withTs, ts);
      // The 4- and 8-bit sizes share index 0, because 4-bit data uses its own opcodes C and D.
      const unsigned index = size <= 8 ? 0 : size == 16 ? 1 : size == 32 ? 2 : 3;
      // When marker and timestamp differ, the form is F-prefixed. For example, 16-bit data with a
      // marker but no timestamp gives 0x8 + 1 = 9, logged as f9.
      unsigned opcode = size == 4 ? 0xC + (marker ? 1 : 0) : (marker ? 0x8 : 0x4) + index;
      if (marker != withTs) opcode |= 0xF0;  // the two-nibble forms
      expected << "m" << master << " c" << channel << " op" << std::hex << opcode << std::dec << " ts" << ts
               << ": data " << size << " 0x" << std::hex << value << std::dec << (marker ? " M" : "") << "\n";
    }
  }
  // bytes() pads the last byte with a NULL nibble, which logs nothing.
  const std::vector<std::uint8_t> stream = writer.bytes();
  // The decoder starts with format 3. The expected Gray timestamps come out only if the leading
  // VERSION 4 packet switches the format.
  Recorder whole(false, 3);
  whole.feed(stream);
  EXPECT_EQ(whole.finish(), expected.str());
  Recorder pieces(false, 3);
  // Pieces of 13 bytes cut packets at many different points, yet the log must match the
  // whole-stream run exactly.
  for (std::size_t at = 0; at < stream.size(); at += 13) {
    const std::size_t end = std::min(stream.size(), at + 13);
    pieces.feed(std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                          stream.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  EXPECT_EQ(pieces.finish(), expected.str());
}

// A callback that throws leaves its packet unread: the next call reports it again with the timestamp it had (a
// Gray field merged twice gives the same value), the packets after it once, and every packet is counted once. At
// the end of the buffer and with more stream behind, which the decoder reads by different paths.
TEST(StmDecoderBaseTest, PacketWhoseCallbackThrowsIsReadAgain) {
  class ThrowsOnce : public Recorder {
   public:
    using Recorder::Recorder;

   protected:
    void onData(std::uint8_t size, std::uint64_t value, bool marker) override {
      // Throws on the first value 0x34, before Recorder logs anything. After that it behaves like
      // Recorder.
      if (value == 0x34 && !m_Thrown) {
        m_Thrown = true;
        throw std::runtime_error("refused");
      }
      Recorder::onData(size, value, marker);
    }

   private:
    bool m_Thrown = false;
  };
  for (std::size_t more : {std::size_t(0), std::size_t(80)}) {
    ThrowsOnce decoder(false, 4);
    // Three data packets (the second with Gray timestamp field 5, binary 6), then NULL packets.
    const auto stream = nibbles("412 834 15 456 0" + std::string(more, '0'));
    // The exception leaves feed before compactBuffer runs.
    EXPECT_THROW(decoder.feed(stream), std::runtime_error);
    // An empty feed resumes from what is still buffered, starting again at the refused packet.
    decoder.feed({});
    EXPECT_EQ(decoder.finish(),
              "m0 c0 op4 ts0: data 8 0x12\nm0 c0 op8 ts6: data 8 0x34 M\nm0 c0 op4 ts6: data 8 0x56\n")
        << more;
    // The count is three data packets plus the stream's own NULL nibble plus `more` further NULLs.
    // Each NULL counts, and the refused packet counts only once.
    EXPECT_EQ(decoder.packetCount(), 4 + more) << more;
  }
}

TEST(StmDecoderBaseTest, PacketSplitAcrossChunksIsDecodedOnce) {
  const auto whole = nibbles("F11234 F3ABCD 71234567890ABCDEF FE");
  // The split runs from 0 up to and including the size, so an empty first or second chunk is
  // covered too.
  for (std::size_t split = 0; split <= whole.size(); ++split) {
    Recorder decoder(false, 3);
    decoder.feed(std::vector<std::uint8_t>(whole.begin(), whole.begin() + split));
    decoder.feed(std::vector<std::uint8_t>(whole.begin() + split, whole.end()));
    // 4660 is 0x1234 from M16 and 43981 is 0xABCD from C16. No cut may repeat or lose a packet.
    EXPECT_EQ(decoder.finish(),
              "m4660 c43981 op7 ts0: data 64 0x1234567890abcdef\nm4660 c43981 opfe ts0: flag\n")
        << split;
  }
}

TEST(StmDecoderBaseTest, HuntKeepsOnlyWhatAnAsyncCouldUse) {
  // With requireAsync set, nothing is reported until 21 F nibbles followed by a 0 have been found.
  Recorder decoder(true, 3);
  // 0x5A contains no F nibble, so none of this can start an ASYNC.
  std::vector<std::uint8_t> garbage(1 << 20, 0x5A);
  decoder.feed(garbage);
  // 11 bytes hold 22 nibbles, the length of an ASYNC, so hunting keeps no more than one could
  // still need.
  EXPECT_LE(decoder.bufferSize(), 11u);
  // A long run of F split over several chunks still completes.
  decoder.feed(nibbles(fs(16)));
  decoder.feed(nibbles(fs(16)));
  decoder.feed(nibbles("0 FE"));
  EXPECT_EQ(decoder.finish(), "m0 c0 op0 ts0: sync\nm0 c0 opfe ts0: flag\n");
  EXPECT_LE(decoder.bufferSize(), 1u);
}

TEST(StmDecoderBaseTest, ConsumedBytesAreDropped) {
  Recorder decoder(false, 3);
  std::string stream;
  // 1000 D8 packets "412" make 3000 nibbles, which is 1500 bytes.
  for (int i = 0; i < 1000; ++i) stream += "412";
  // The extra "4" starts a byte whose high nibble is 0, leaving one D8 incomplete. So `decoded` is
  // exactly 1000, and only that byte may remain.
  decoder.feed(nibbles(stream + "4"));
  EXPECT_EQ(decoder.decoded, 1000);
  EXPECT_LE(decoder.bufferSize(), 1u);
}

}  // namespace
}  // namespace stm
