// Compares the STM decoder with OpenCSD's trc_pkt_lister, an independent open decoder, on OpenCSD's own STM
// snapshots and on streams written by a small independent STP writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysisdata/STMEvents.h"
#include "analysisdata/TraceEvents.h"
#include "stm/STMDecoder.h"
#include "stm/tests/StpWriter.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace stm {
namespace {

// One reported item, in the terms both decoders share.
struct Item {
  // Only these four kinds are ever built: `listerItems` makes them from the lister's packet types,
  // and `ourItems` makes them from our data and info events.
  std::string kind;  // "data", "flag", "trig", "freq"
  unsigned master = 0, channel = 0, size = 0;
  std::uint64_t value = 0;
  bool marker = false;
  bool hasTimestamp = false;
  std::uint64_t timestamp = 0;
  // For "freq" items, master and channel are left out of the comparison, because `listerItems`
  // never gives them an address. A timestamp is compared only when both sides carry one.
  // `ourItems` always sets one, so the lister's item decides: a lister D8 without TS matches our
  // event whatever our index is.
  bool operator==(const Item& o) const {
    return kind == o.kind && value == o.value && marker == o.marker && size == o.size &&
           (kind == "freq" || (master == o.master && channel == o.channel)) &&
           (!hasTimestamp || !o.hasTimestamp || timestamp == o.timestamp);
  }
};

// Master, channel, value and timestamp print in hex and size in decimal; the stream is set back to
// decimal at the end, so text streamed after an item is not affected.
std::ostream& operator<<(std::ostream& out, const Item& i) {
  return out << i.kind << " m" << std::hex << i.master << " c" << i.channel << " s" << std::dec << i.size << " v0x"
             << std::hex << i.value << (i.marker ? " M" : "") << (i.hasTimestamp ? " ts0x" : "")
             << (i.hasTimestamp ? i.timestamp : 0) << std::dec;
}

// The process id keeps separate test runs apart, and the folder is removed and made again, so no
// log from an earlier run is read.
std::string tempDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "ocsd_" + name + "_" + std::to_string(::getpid());
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

// Runs the lister in its own folder (it writes a log there) and returns the log's lines.
std::vector<std::string> runLister(const std::string& snapshot, const std::string& mode, const std::string& work) {
  // The lister's own output is thrown away and its exit status is not looked at; the caller gets
  // whatever out.ppl holds, and its size checks catch an empty result.
  const std::string command =
      "cd '" + work + "' && trc_pkt_lister -ss_dir '" + snapshot + "' " + mode + " -logfilename out.ppl > /dev/null 2>&1";
  std::system(command.c_str());
  std::ifstream in(work + "/out.ppl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The bytes the lister's frame demultiplexer gives one trace ID.
std::vector<std::uint8_t> rawBytesOf(const std::vector<std::string>& lines, unsigned id) {
  // The tag has the form "ID_DATA[0x20];" for id 0x20: two lower-case hex digits, as the lister
  // writes it.
  char tag[32];
  std::snprintf(tag, sizeof tag, "ID_DATA[0x%02x];", id);
  std::vector<std::uint8_t> bytes;
  for (const auto& line : lines) {
    auto at = line.find(tag);
    // Only "Frame Data;" lines that carry this ID's tag count; the bytes are the hex words after
    // the tag.
    if (line.rfind("Frame Data;", 0) != 0 || at == std::string::npos) continue;
    std::istringstream hex(line.substr(at + std::strlen(tag)));
    unsigned value;
    while (hex >> std::hex >> value) bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

// The lister's packet lines of one trace ID, as items.
std::vector<Item> listerItems(const std::vector<std::string>& lines, unsigned id) {
  // The groups are the trace ID in hex, the packet type name, and the rest of the line after the
  // colon, where the fields are.
  static const std::regex packet(R"(^Idx:\d+; ID:([0-9a-f]+); \[[^\]]*\];\s*([A-Z0-9_]+):(.*)$)");
  // The groups are the size in bits, an optional M for a marker and an optional TS; "D16MTS", for
  // example, gives size 16, marker true and a timestamp.
  static const std::regex dataType(R"(^D(4|8|16|32|64)(M?)(TS)?$)");
  std::vector<Item> items;
  // Master and channel carry over from line to line, like the decoder's current address. After "M8
  // Master=0x3" and "C8 Chan=0x11", a D8 line becomes an item on master 3, channel 0x11. M8 and
  // M16 also reset the channel to 0, and VERSION and GERR reset both.
  unsigned master = 0, channel = 0;
  for (const auto& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, packet) || std::stoul(m[1].str(), nullptr, 16) != id) continue;
    const std::string type = m[2].str();
    const std::string rest = m[3].str();
    // Reads the hex number after "name=0x"; a field that is not there gives 0.
    auto field = [&rest](const std::string& name) -> std::uint64_t {
      const auto at = rest.find(name + "=0x");
      return at == std::string::npos ? 0 : std::stoull(rest.substr(at + name.size() + 3), nullptr, 16);
    };
    std::smatch d;
    if (type == "M8" || type == "M16") {
      master = static_cast<unsigned>(field("Master"));
      channel = 0;
    } else if (type == "C8" || type == "C16") {
      channel = static_cast<unsigned>(field("Chan"));
    } else if (type == "VERSION" || type == "GERR") {
      master = channel = 0;
    } else if (std::regex_match(type, d, dataType)) {
      Item item;
      item.kind = "data";
      item.master = master;
      item.channel = channel;
      item.size = static_cast<unsigned>(std::stoul(d[1].str()));
      item.value = field("Data");
      item.marker = !d[2].str().empty();
      item.hasTimestamp = d[3].matched;
      if (item.hasTimestamp) item.timestamp = field("TS");
      items.push_back(item);
    } else if (type == "FLAG" || type == "FLAGTS") {
      Item item;
      item.kind = "flag";
      item.master = master;
      item.channel = channel;
      item.hasTimestamp = type == "FLAGTS";
      if (item.hasTimestamp) item.timestamp = field("TS");
      items.push_back(item);
    } else if (type == "TRIG" || type == "TRIGTS") {
      // TRIG and TRIGTS give the trigger value only; the timestamp of TRIGTS is not kept, so any
      // timestamp of ours matches.
      Item item;
      item.kind = "trig";
      item.master = master;
      item.channel = channel;
      item.value = field("TrigEvent");
      items.push_back(item);
    } else if (type == "FREQ" || type == "FREQTS") {
      Item item;
      item.kind = "freq";
      const auto at = rest.find("Freq=");
      item.value = at == std::string::npos ? 0 : std::stoull(rest.substr(at + 5));
      items.push_back(item);
    }
  }
  return items;
}

// Our decoder's events for one source's bytes, as items (require ASYNC, as the lister does).
std::vector<Item> ourItems(const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
  // Text mode off and ASYNC required; the first two arguments have the same order as in
  // `decodeAll` of the event tests.
  auto decoder = createSTMDecoder(false, true, 3);
  zelkor::EventList events;
  // The bytes are fed in pieces of `chunk` bytes, and the last piece may be shorter, so packets
  // are split over calls. All events gather in one list, so every split must give the same items.
  for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
    std::vector<std::uint8_t> piece(bytes.begin() + offset, bytes.begin() + std::min(bytes.size(), offset + chunk));
    static_cast<zelkor::IDecoder&>(*decoder).decode(piece, events, "");
  }
  std::vector<Item> items;
  for (const auto& event : events) {
    Item item;
    // The source id holds the master in its upper 16 bits and the channel in its lower 16: 0x30011
    // gives master 3, channel 0x11.
    const auto source = static_cast<std::uint32_t>(event->getTraceSourceId());
    item.master = source >> 16;
    item.channel = source & 0xFFFF;
    // The event index is the STM timestamp, and it is always marked as present; whether it is
    // compared depends on the lister's item.
    item.timestamp = event->getIndex();
    item.hasTimestamp = true;
    if (auto data = std::dynamic_pointer_cast<vexaov::STMDataEvent>(event)) {
      item.kind = "data";
      item.size = data->getSize();
      item.value = data->getData();
      item.marker = data->hasMarker();
    } else if (auto info = std::dynamic_pointer_cast<vexaov::STMInfoEvent>(event)) {
      const std::string text = info->getText();
      // The text prefixes set the offsets: "Trigger Id = 0x" is 15 characters and "Frequency = "
      // is 12. For "Trigger Id = 0xa.", stoull reads "a" in base 16 and stops at the dot, giving
      // 10.
      if (text == "Flag.") {
        item.kind = "flag";
      } else if (text.rfind("Trigger Id = 0x", 0) == 0) {
        item.kind = "trig";
        item.value = std::stoull(text.substr(15), nullptr, 16);
      } else if (text.rfind("Frequency = ", 0) == 0) {
        item.kind = "freq";
        item.value = std::stoull(text.substr(12));
      } else {
        // Other info texts, such as the XSync flag, and all other events (user, error, text) are
        // dropped, because the lister side has no items for them.
        continue;
      }
    } else {
      continue;
    }
    items.push_back(item);
  }
  return items;
}

void expectSame(const std::vector<Item>& expected, const std::vector<Item>& actual, const std::string& what) {
  // The sizes are checked first, so the loop stays within both lists. The first item that differs
  // stops the test and prints both sides.
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(expected[i], actual[i]) << what << " item " << i << ": lister " << expected[i] << ", ours " << actual[i];
}

// Writes the smallest snapshot the lister reads: the frame file, a snapshot.ini naming one device
// and the trace metadata, an STM device with its STMTCSR value, and a trace.ini that ties a
// coresight-format buffer to STM_0.
void writeSnapshot(const std::string& dir, const std::vector<std::uint8_t>& frames, unsigned id) {
  std::ofstream(dir + "/trace.bin", std::ios::binary).write(reinterpret_cast<const char*>(frames.data()),
                                                             static_cast<std::streamsize>(frames.size()));
  std::ofstream(dir + "/snapshot.ini") << "[snapshot]\nversion=1.0\n\n[device_list]\ndevice0=device_0.ini\n\n"
                                          "[trace]\nmetadata=trace.ini\n";
  char regs[64];
  // The trace ID goes in from bit 16 up: id 0x20 gives 0x00200007.
  std::snprintf(regs, sizeof regs, "STMTCSR(0x3A0)=0x%08X\n", (id << 16) | 0x7);
  std::ofstream(dir + "/device_0.ini") << "[device]\nname=STM_0\nclass=trace_source\ntype=STM\n\n[regs]\n" << regs;
  std::ofstream(dir + "/trace.ini") << "[trace_buffers]\nbuffers=buffer1\n\n[buffer1]\nname=ETB_1\nfile=trace.bin\n"
                                       "format=coresight\n\n[source_buffers]\nSTM_0=ETB_1\n\n[core_trace_sources]\n";
}

TEST(OpenCsdDifferentialTest, OracleSnapshots) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  const std::string root = kt9test::testData("opencsd-snapshots/");
  const struct {
    const char* snapshot;
    unsigned id;
  } table[] = {{"stm_only", 0x20}, {"stm_only-2", 0x20}, {"stm_only-juno", 0x20}, {"stm-issue-27", 0x10}};
  for (const auto& row : table) {
    const std::string snapshot = root + row.snapshot;
    KT9_REQUIRE_TEST_DATA(std::string("opencsd-snapshots/") + row.snapshot + "/snapshot.ini");
    const std::string work = tempDir(row.snapshot);
    // Both decoders get the same input: the lister's own demultiplexed bytes for this ID are fed
    // to ours, and a second run decodes the frames for the expected items.
    const auto bytes = rawBytesOf(runLister(snapshot, "-o_raw_unpacked", work), row.id);
    const auto expected = listerItems(runLister(snapshot, "-decode", work), row.id);
    ASSERT_FALSE(bytes.empty()) << row.snapshot;
    // More than ten items are needed, so a parse that finds next to nothing cannot pass.
    ASSERT_GT(expected.size(), 10u) << row.snapshot;
    // A chunk of 1 splits every packet, 7 puts the boundaries at odd places, and the last size
    // decodes the whole input in one call.
    for (std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(1024), bytes.size()})
      expectSame(expected, ourItems(bytes, chunk), std::string(row.snapshot) + " chunk " + std::to_string(chunk));
  }
}

TEST(OpenCsdDifferentialTest, WrittenStreams) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  // The fixed seed makes every round the same on each run.
  std::mt19937_64 random(2026);
  for (int round = 0; round < 4; ++round) {
    testing::StpWriter writer;
    // The stream starts with an ASYNC, because both the lister and `ourItems` skip everything
    // before one.
    writer.async();
    writer.version(4);
    std::uint64_t ts = 0;
    for (int i = 0; i < 400; ++i) {
      // The CoreSight STM subset that the lister knows: 8-bit masters, 8- and 16-bit channels.
      switch (random() % 9) {
        case 0: writer.master8(random() & 0xFF); break;
        case 1:
        case 2: writer.channel8(random() & 0xFF); break;
        case 3: writer.channel16(random() & 0xFFFF); break;
        case 4: writer.flag(); break;
        default: {
          static const unsigned sizes[] = {4, 8, 16, 32, 64};
          const unsigned size = sizes[random() % 5];
          // For sizes under 64, the value is masked to its bits: size 8 gives a mask of 0xFF. Size
          // 64 takes the whole word and so avoids a shift by 64.
          const std::uint64_t value = size == 64 ? random() : random() & ((std::uint64_t(1) << size) - 1);
          const bool withTs = random() % 2;
          // The timestamp only grows when a packet carries one; 400 steps below 5000 stay under
          // 2,000,000.
          if (withTs) ts += random() % 5000;  // stays below 2^31
          writer.data(size, value, random() % 2, withTs, ts);
        }
      }
    }
    const auto stream = writer.bytes();
    const std::string work = tempDir("written" + std::to_string(round));
    // The lister has to demultiplex the frames, while ours decodes the raw stream of ID 0x20
    // directly.
    writeSnapshot(work, testing::formatFrames({{0x20, stream}}, 1 + random() % 14), 0x20);
    const auto expected = listerItems(runLister(work, "-decode", work), 0x20);
    // With data about 4 in 9 of 400 packets, about 178 data items are expected, so 100 is a loose
    // lower bound.
    ASSERT_GT(expected.size(), 100u) << "round " << round;
    expectSame(expected, ourItems(stream, 1 + random() % 64), "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace stm
