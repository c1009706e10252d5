// Compares the packet decoder with OpenCSD's trc_pkt_lister, an independent open decoder, on OpenCSD's own ETMv4
// and ETE snapshots: packet for packet after the first A-sync (kind and length), and the addresses, exception
// names, timestamps and commit, cancel and Q counts of each packet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4PacketDecoder.h"
#include "etm40.decoder/ETM4Tables.h"
#include "etm40.decoder/tests/EtmTestSupport.h"
#include "unformatter/UnformatterOvPlugin.h"

namespace ETM4_0 {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSnapshots = std::string(KT9_SOURCE_DIR) + "/../shared/oracles/opencsd-snapshots/";

struct ListerPacket {
  std::string name;
  Bytes bytes;
  std::string text;
};
using ListerStreams = std::map<unsigned, std::vector<ListerPacket>>;

bool haveLister() { return std::system("command -v trc_pkt_lister > /dev/null 2>&1") == 0; }

// Runs the lister in a folder of its own and returns each trace ID's packets in stream order.
ListerStreams runLister(const std::string& snapshot) {
  const std::string work = ::testing::TempDir() + "etm_ocsd_" + snapshot + "_" + std::to_string(::getpid());
  std::system(("rm -rf '" + work + "' && mkdir -p '" + work + "'").c_str());
  std::system(("cd '" + work + "' && trc_pkt_lister -ss_dir '" + kSnapshots + snapshot +
               "' -pkt_mon -logfilename out.ppl > /dev/null 2>&1")
                  .c_str());
  std::ifstream in(work + "/out.ppl");
  static const std::regex line(R"(^Idx:\d+; ID:([0-9a-f]+); \[([^\]]*)\];\t(\S+)(.*)$)");
  ListerStreams streams;
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    if (!std::regex_match(text, m, line)) continue;
    ListerPacket packet{m[3], {}, m[4]};
    std::istringstream bytes(m[2].str());
    for (std::string b; bytes >> b;) packet.bytes.push_back(static_cast<std::uint8_t>(std::stoul(b, nullptr, 16)));
    streams[std::stoul(m[1].str(), nullptr, 16)].push_back(std::move(packet));
  }
  std::system(("rm -rf '" + work + "'").c_str());
  return streams;
}

Bytes concatenated(const std::vector<ListerPacket>& packets) {
  Bytes bytes;
  for (const auto& p : packets) bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
  return bytes;
}

// Register value from the snapshot's device files, e.g. "TRCIDR0".
std::uint32_t snapshotRegister(const std::string& snapshot, const std::string& name) {
  const std::regex pattern("^" + name + R"([^=]*=\s*(0x[0-9a-fA-F]+))");
  for (const char* file : {"device2.ini", "device_6.ini", "etm_0.ini", "ETE_0_s1.ini"}) {
    std::ifstream in(kSnapshots + snapshot + "/" + file);
    std::smatch m;
    for (std::string text; std::getline(in, text);)
      if (std::regex_search(text, m, pattern)) return static_cast<std::uint32_t>(std::stoul(m[1].str(), nullptr, 16));
  }
  ADD_FAILURE() << name << " not found in " << snapshot;
  return 0;
}

// One packet of ours: its kind, length and the calls made for it.
struct OurPacket {
  std::uint32_t kind = 0, length = 0;
  std::vector<std::string> calls;
};

std::vector<OurPacket> decodeStream(const Bytes& stream, bool commitOption1, std::uint32_t depth, std::size_t chunk) {
  testing::DebugLevel debug;
  auto context = std::make_shared<ETM4_0DecoderContext>("core", nullptr);
  context->traceDataSet = vexaov::createTraceDataSet(0);
  context->commitOption1 = commitOption1;
  context->maxSpeculationDepth = depth;
  testing::RecordingStrategy strategy;
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    context->byteBuffer->insert(context->byteBuffer->end(), stream.begin() + at,
                                stream.begin() + std::min(stream.size(), at + chunk));
    decodeInstructionTrace(context, strategy, queue, events);
  }
  std::vector<OurPacket> packets;
  OurPacket current;
  std::size_t next = 0;
  for (const auto& call : strategy.calls) {
    if (call.rfind("packet ", 0) == 0) {
      current.length = strategy.packets[next].length;
      current.kind = strategy.packets[next++].kind;
      packets.push_back(std::move(current));
      current = OurPacket();
    } else {
      current.calls.push_back(call);
    }
  }
  return packets;
}

const std::map<std::string, std::uint32_t>& kindOfName() {
  static const std::map<std::string, std::uint32_t> map = {
      {"I_ASYNC", KindASync}, {"I_TRACE_INFO", KindTraceInfo}, {"I_TRACE_ON", KindTraceOn},
      {"I_DISCARD", KindDiscard}, {"I_OVERFLOW", KindOverflow}, {"I_TIMESTAMP", KindTimestamp},
      {"I_FUNC_RET", KindFunctionReturn}, {"I_EXCEPT", KindException}, {"I_EXCEPT_RTN", KindExceptionReturn},
      {"I_CCNT_F1", KindCycleCountFormat1}, {"I_CCNT_F2", KindCycleCountFormat2},
      {"I_CCNT_F3", KindCycleCountFormat3}, {"I_COMMIT", KindCommit}, {"I_CANCEL_F1", KindCancelFormat1},
      {"I_CANCEL_F1_MISPRED", KindCancelFormat1}, {"I_CANCEL_F2", KindCancelFormat2},
      {"I_CANCEL_F3", KindCancelFormat3}, {"I_MISPREDICT", KindMispredict}, {"I_EVENT", KindEventTracing},
      {"I_IGNORE", KindEventTracing}, {"I_ADDR_S_IS0", KindShortAddress}, {"I_ADDR_S_IS1", KindShortAddress},
      {"I_ADDR_L_32IS0", KindLongAddress}, {"I_ADDR_L_32IS1", KindLongAddress},
      {"I_ADDR_L_64IS0", KindLongAddress}, {"I_ADDR_L_64IS1", KindLongAddress},
      {"I_ADDR_MATCH", KindExactMatch}, {"I_CTXT", KindContext},
      {"I_ADDR_CTXT_L_32IS0", KindAddressWithContext}, {"I_ADDR_CTXT_L_32IS1", KindAddressWithContext},
      {"I_ADDR_CTXT_L_64IS0", KindAddressWithContext}, {"I_ADDR_CTXT_L_64IS1", KindAddressWithContext},
      {"I_ATOM_F1", KindAtomFormat1}, {"I_ATOM_F2", KindAtomFormat2}, {"I_ATOM_F3", KindAtomFormat3},
      {"I_ATOM_F4", KindAtomFormat4}, {"I_ATOM_F5", KindAtomFormat5}, {"I_ATOM_F6", KindAtomFormat6},
      {"I_Q", KindQ}, {"I_NUM_DS_MKR", KindNumberedDataSyncMarkerDataTrace},
      {"I_UNNUM_DS_MKR", KindNumberedDataSyncMarkerDataTrace}, {"I_RESERVED", KindUnknown},
      {"I_BAD_SEQUENCE", KindUnknown}};
  return map;
}

// The first hexadecimal number after `tag` in `text`; false when there is none.
bool hexAfter(const std::string& text, const std::string& tag, std::uint64_t& value) {
  const auto at = text.find(tag);
  if (at == std::string::npos) return false;
  value = std::stoull(text.substr(at + tag.size()), nullptr, 16);
  return true;
}

bool decimalAfter(const std::string& text, const std::string& tag, std::uint64_t& value) {
  const auto at = text.find(tag);
  if (at == std::string::npos) return false;
  value = std::stoull(text.substr(at + tag.size()));
  return true;
}

// The value of the first of our calls that holds `tag`.
bool ourValue(const OurPacket& ours, const std::string& tag, bool hex, std::uint64_t& value) {
  for (const auto& call : ours.calls)
    if (hex ? hexAfter(call, tag, value) : decimalAfter(call, tag, value)) return true;
  return false;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Compares the details both sides print for one packet; returns a description of the first difference.
std::string compareDetails(const ListerPacket& theirs, const OurPacket& ours) {
  std::uint64_t a = 0, b = 0;
  if (hexAfter(theirs.text, "Addr=0x", a)) {
    if (!ourValue(ours, "address=0x", true, b) || a != b) return "address";
  }
  if (theirs.name == "I_TIMESTAMP" && hexAfter(theirs.text, "Updated val = 0x", a)) {
    if (!ourValue(ours, "timestamp=0x", true, b) || a != b) return "timestamp";
  }
  if (theirs.name == "I_COMMIT" && decimalAfter(theirs.text, "Commit(", a)) {
    if (!ourValue(ours, "q.commit ", false, b) || a != b) return "commit";
  }
  if (theirs.name.rfind("I_CANCEL", 0) == 0 && decimalAfter(theirs.text, "Cancel(", a)) {
    if (!ourValue(ours, "q.cancel ", false, b) || a != b) return "cancel";
  }
  if (theirs.name == "I_Q") {
    const bool counted = decimalAfter(theirs.text, "Count(", a);
    bool found = false;
    for (const auto& call : ours.calls) found |= call == "q.q " + (counted ? std::to_string(a) : std::string("-"));
    if (!found) return "Q count";
  }
  if (theirs.name == "I_EXCEPT") {
    static const std::regex name(R"(Exception\.;\s+([^;]+);)");
    std::smatch m;
    if (!std::regex_search(theirs.text, m, name)) return "exception text";
    bool found = false;
    for (const auto& call : ours.calls) found |= lower(call) == lower("q.exception Exception " + m[1].str());
    if (!found) return "exception name " + m[1].str();
  }
  return std::string();
}

struct Snapshot {
  const char* name;
  std::size_t minimumPackets;  // after the first A-sync, over all IDs: a floor that shows the comparison ran
};

class Differential : public ::testing::TestWithParam<Snapshot> {};

TEST_P(Differential, SamePacketsAsTheLister) {
  if (!haveLister()) GTEST_SKIP() << "trc_pkt_lister not installed";
  const std::string snapshot = GetParam().name;
  const std::uint32_t idr0 = snapshotRegister(snapshot, "TRCIDR0");
  const bool commitOption1 = (idr0 >> 29) & 1u;
  const std::uint32_t depth = snapshotRegister(snapshot, "TRCIDR8");
  const ListerStreams streams = runLister(snapshot);
  ASSERT_FALSE(streams.empty());
  std::size_t compared = 0;
  for (const auto& entry : streams) {
    SCOPED_TRACE("trace ID 0x" + testing::RecordingStrategy::hex(entry.first));
    const auto& theirs = entry.second;
    const Bytes stream = concatenated(theirs);
    const auto ours = decodeStream(stream, commitOption1, depth, 1024);
    for (std::size_t chunk : {1u, 7u}) {
      const auto again = decodeStream(stream, commitOption1, depth, chunk);
      ASSERT_EQ(again.size(), ours.size()) << "chunk " << chunk;
      for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_TRUE(again[i].kind == ours[i].kind && again[i].length == ours[i].length && again[i].calls == ours[i].calls)
            << "chunk " << chunk << " packet " << i;
    }

    // Before the first A-sync: the lister's unsynchronised bytes are our dropped bytes.
    std::size_t t = 0, o = 0, theirDrop = 0, ourDrop = 0;
    for (; t < theirs.size() && theirs[t].name != "I_ASYNC"; ++t) {
      EXPECT_EQ(theirs[t].name, "I_NOT_SYNC");
      theirDrop += theirs[t].bytes.size();
    }
    for (; o < ours.size() && ours[o].kind != KindASync; ++o) {
      EXPECT_EQ(ours[o].kind, KindDrop);
      ourDrop += ours[o].length;
    }
    EXPECT_EQ(ourDrop, theirDrop);
    for (; t < theirs.size() && o < ours.size(); ++t, ++o) {
      const auto kind = kindOfName().find(theirs[t].name);
      ASSERT_NE(kind, kindOfName().end()) << "unmapped lister packet " << theirs[t].name;
      ASSERT_EQ(ours[o].kind, kind->second) << "packet " << t << " " << theirs[t].name << theirs[t].text;
      ASSERT_EQ(ours[o].length, theirs[t].bytes.size()) << "packet " << t << " " << theirs[t].name;
      const std::string difference = compareDetails(theirs[t], ours[o]);
      ASSERT_EQ(difference, "") << "packet " << t << " " << theirs[t].name << theirs[t].text;
      ++compared;
    }
    EXPECT_EQ(t, theirs.size());
    EXPECT_EQ(o, ours.size());
  }
  EXPECT_GE(compared, GetParam().minimumPackets);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, Differential,
                         ::testing::Values(Snapshot{"juno_r1_1", 31000}, Snapshot{"init-short-addr", 29},
                                           Snapshot{"juno-uname-002", 57000}, Snapshot{"bugfix-exact-match", 680000},
                                           Snapshot{"maxspec78_commopt0", 2400}, Snapshot{"maxspec0_commopt1", 2400},
                                           Snapshot{"q_elem", 360}, Snapshot{"ete_spec_1", 76},
                                           Snapshot{"ete_spec_2", 73}, Snapshot{"ete_spec_3", 71}),
                         [](const ::testing::TestParamInfo<Snapshot>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Our unformatter splits juno_r1_1's formatted buffer into the same per-ID streams the lister decodes.
TEST(Differential, UnformatterGivesTheListersStreams) {
  if (!haveLister()) GTEST_SKIP() << "trc_pkt_lister not installed";
  std::ifstream in(kSnapshots + "juno_r1_1/cstrace.bin", std::ios::binary);
  const Bytes raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(raw.empty());
  vexaov::UnformatterOvPlugin unformatter;
  vexaov::AtbPayloadMap payload;
  unformatter.unformat(raw.data(), static_cast<std::uint32_t>(raw.size()), 0, payload);
  const ListerStreams streams = runLister("juno_r1_1");
  ASSERT_EQ(streams.count(0x10), 1u);
  EXPECT_EQ(concatenated(streams.at(0x10)).size(), 55273u);
  for (const auto& entry : streams) EXPECT_EQ(payload[static_cast<std::uint8_t>(entry.first)], concatenated(entry.second)) << entry.first;
}

}  // namespace
}  // namespace ETM4_0
