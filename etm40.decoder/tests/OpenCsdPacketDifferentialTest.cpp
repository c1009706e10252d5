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
#include "etm40.decoder/tests/OpenCsdFlowOracle.h"
#include "unformatter/UnformatterOvPlugin.h"
#include "testing/TestData.h"
#include "testing/TestRequirements.h"

namespace ETM4_0 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The snapshot folders that every test below reads by name; the lister is pointed at them
// directly.
const std::string kPacketSnapshots = kt9test::testData("opencsd-snapshots/");

// One line of the lister's -pkt_mon listing: the packet name token (such as I_ASYNC), the packet's
// raw bytes from the bracket, and the rest of the line, which compareDetails searches for
// addresses, counts and names.
struct ListerPacket {
  std::string name;
  Bytes bytes;
  std::string text;
};
using ListerStreams = std::map<unsigned, std::vector<ListerPacket>>;

using testing::freshFolder;
using testing::hexAfter;

// Runs the lister on the snapshot folder `path`, in a folder of its own, and returns each trace ID's packets in
// stream order.
ListerStreams runListerAt(const std::string& path, const std::string& name) {
  // The lister writes out.ppl into its current folder, so each run gets its own folder and the
  // listing is read from there.
  const std::string work = freshFolder(name);
  std::system(
      ("cd '" + work + "' && trc_pkt_lister -ss_dir '" + path + "' -pkt_mon -logfilename out.ppl > /dev/null 2>&1")
          .c_str());
  std::ifstream in(work + "/out.ppl");
  // Captures the trace ID in hex, the bracketed bytes, the first token after the tab and the
  // remaining text; element lines and headers do not match and are skipped.
  static const std::regex line(R"(^Idx:\d+; ID:([0-9a-f]+); \[([^\]]*)\];\t(\S+)(.*)$)");
  ListerStreams streams;
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    if (!std::regex_match(text, m, line)) continue;
    // Packet names and text come from the match before `m` is reused by the next line.
    ListerPacket packet{m[3], {}, m[4]};
    std::istringstream bytes(m[2].str());
    // Each space-separated token in the bracket is one hex byte, so joining a stream's bytes gives
    // back what the lister read for that ID.
    for (std::string b; bytes >> b;) packet.bytes.push_back(static_cast<std::uint8_t>(std::stoul(b, nullptr, 16)));
    // Streams are keyed by the ID parsed as hex and kept in a std::map, so the IDs are visited in
    // ascending order.
    streams[std::stoul(m[1].str(), nullptr, 16)].push_back(std::move(packet));
  }
  std::system(("rm -rf '" + work + "'").c_str());
  return streams;
}

ListerStreams runLister(const std::string& snapshot) { return runListerAt(kPacketSnapshots + snapshot, snapshot); }

// Joins the packet bytes of one trace ID in listing order; this is the stream fed to our decoder
// and compared with the unformatter's output.
Bytes concatenated(const std::vector<ListerPacket>& packets) {
  Bytes bytes;
  for (const auto& p : packets) bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
  return bytes;
}

// Register value from the device files of the snapshot folder `path`, e.g. "TRCIDR0".
std::uint32_t snapshotRegister(const std::string& path, const std::string& name) {
  // Matches the register name at the start of a line followed by anything up to '=', so
  // "TRCIDR0(0x078)=0x..." and "TRCIDR2(id:0x7A)=0x..." both give their hex value.
  const std::regex pattern("^" + name + R"([^=]*=\s*(0x[0-9a-fA-F]+))");
  // The device files are tried in this order and the first match wins; a file that does not exist
  // opens as an empty stream and is passed over.
  for (const char* file : {"device2.ini", "device_6.ini", "etm_0.ini", "ETE_0_s1.ini"}) {
    std::ifstream in(path + "/" + file);
    std::smatch m;
    for (std::string text; std::getline(in, text);)
      if (std::regex_search(text, m, pattern)) return static_cast<std::uint32_t>(std::stoul(m[1].str(), nullptr, 16));
  }
  // A missing register fails the test but returns 0, so unitOf still builds a Unit and the
  // comparison goes on.
  ADD_FAILURE() << name << " not found in " << path;
  return 0;
}

// How the snapshot's trace unit was set up: commit option, speculation depth and the context field widths.
struct Unit {
  // Defaults are commit option 1, depth 0, a 1-byte VMID and a 4-byte context ID; the widths test
  // overrides only the two widths.
  bool commitOption1 = true;
  std::uint32_t depth = 0;
  std::uint8_t vmidBytes = 1, contextIdBytes = 4;
};

Unit unitOf(const std::string& path) {
  Unit unit;
  // Bit 29 of TRCIDR0 is the commit option.
  unit.commitOption1 = (snapshotRegister(path, "TRCIDR0") >> 29) & 1u;
  unit.depth = snapshotRegister(path, "TRCIDR8");
  const std::uint32_t idr2 = snapshotRegister(path, "TRCIDR2");
  // VMIDSIZE (bits 10-14): 0, 8, 16 or 32 bits as 0, 1, 2, 4; CIDSIZE (bits 5-9): 0 or 32 bits as 0, 4.
  const std::uint32_t vmid = (idr2 >> 10) & 0x1F;
  // Field values 0, 1 and 2 already equal the byte count, and 4 stands for 32 bits, which is 4
  // bytes, so the field value is used as the count.
  unit.vmidBytes = static_cast<std::uint8_t>(vmid == 4 ? 4 : vmid);
  // CIDSIZE 4 gives a 4-byte context ID; every other field value gives none.
  unit.contextIdBytes = ((idr2 >> 5) & 0x1F) == 4 ? 4 : 0;
  return unit;
}

// One packet of ours: its kind, length and the calls made for it.
struct OurPacket {
  std::uint32_t kind = 0, length = 0;
  std::vector<std::string> calls;
};

// Appends `chunk` bytes at a time to the context's byte buffer and decodes after each append, so
// packets split across appends must be completed by a later call; then splits the recorded calls
// into packets.
std::vector<OurPacket> decodeStream(const Bytes& stream, const Unit& unit, std::size_t chunk) {
  testing::DebugLevel debug;
  auto context = std::make_shared<ETM4_0DecoderContext>("core", nullptr);
  context->traceDataSet = vexaov::createTraceDataSet(0);
  context->commitOption1 = unit.commitOption1;
  context->maxSpeculationDepth = unit.depth;
  context->vmidBytes = unit.vmidBytes;
  context->contextIdBytes = unit.contextIdBytes;
  testing::RecordingStrategy strategy;
  testing::RecordingQueue queue(strategy.calls);
  EventList events;
  // The last chunk is cut at the end of the stream by the std::min below.
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    context->byteBuffer->insert(context->byteBuffer->end(), stream.begin() + at,
                                stream.begin() + std::min(stream.size(), at + chunk));
    decodeInstructionTrace(context, strategy, queue, events);
  }
  std::vector<OurPacket> packets;
  OurPacket current;
  std::size_t next = 0;
  // Calls made for a packet are recorded before its "packet " entry, so each "packet " entry
  // closes the calls gathered since the one before it. The n-th entry is paired with
  // strategy.packets[n] for kind and length. Calls after the last entry are dropped.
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

// Lister packet names to our kinds; several names share one kind (both short-address ISAs, both
// cancel format 1 variants, I_EVENT and I_IGNORE, both data sync markers). A name that is not here
// stops the comparison as unmapped.
const std::map<std::string, std::uint32_t>& kindOfName() {
  static const std::map<std::string, std::uint32_t> map = {{"I_ASYNC", KindASync},
                                                           {"I_TRACE_INFO", KindTraceInfo},
                                                           {"I_TRACE_ON", KindTraceOn},
                                                           {"I_DISCARD", KindDiscard},
                                                           {"I_OVERFLOW", KindOverflow},
                                                           {"I_TIMESTAMP", KindTimestamp},
                                                           {"I_FUNC_RET", KindFunctionReturn},
                                                           {"I_EXCEPT", KindException},
                                                           {"I_EXCEPT_RTN", KindExceptionReturn},
                                                           {"I_CCNT_F1", KindCycleCountFormat1},
                                                           {"I_CCNT_F2", KindCycleCountFormat2},
                                                           {"I_CCNT_F3", KindCycleCountFormat3},
                                                           {"I_COMMIT", KindCommit},
                                                           {"I_CANCEL_F1", KindCancelFormat1},
                                                           {"I_CANCEL_F1_MISPRED", KindCancelFormat1},
                                                           {"I_CANCEL_F2", KindCancelFormat2},
                                                           {"I_CANCEL_F3", KindCancelFormat3},
                                                           {"I_MISPREDICT", KindMispredict},
                                                           {"I_EVENT", KindEventTracing},
                                                           {"I_IGNORE", KindEventTracing},
                                                           {"I_ADDR_S_IS0", KindShortAddress},
                                                           {"I_ADDR_S_IS1", KindShortAddress},
                                                           {"I_ADDR_L_32IS0", KindLongAddress},
                                                           {"I_ADDR_L_32IS1", KindLongAddress},
                                                           {"I_ADDR_L_64IS0", KindLongAddress},
                                                           {"I_ADDR_L_64IS1", KindLongAddress},
                                                           {"I_ADDR_MATCH", KindExactMatch},
                                                           {"I_CTXT", KindContext},
                                                           {"I_ADDR_CTXT_L_32IS0", KindAddressWithContext},
                                                           {"I_ADDR_CTXT_L_32IS1", KindAddressWithContext},
                                                           {"I_ADDR_CTXT_L_64IS0", KindAddressWithContext},
                                                           {"I_ADDR_CTXT_L_64IS1", KindAddressWithContext},
                                                           {"I_ATOM_F1", KindAtomFormat1},
                                                           {"I_ATOM_F2", KindAtomFormat2},
                                                           {"I_ATOM_F3", KindAtomFormat3},
                                                           {"I_ATOM_F4", KindAtomFormat4},
                                                           {"I_ATOM_F5", KindAtomFormat5},
                                                           {"I_ATOM_F6", KindAtomFormat6},
                                                           {"I_Q", KindQ},
                                                           {"I_NUM_DS_MKR", KindNumberedDataSyncMarkerDataTrace},
                                                           {"I_UNNUM_DS_MKR", KindNumberedDataSyncMarkerDataTrace},
                                                           {"I_RESERVED", KindUnknown},
                                                           {"I_BAD_SEQUENCE", KindUnknown}};
  return map;
}

// Returns false only when the tag is absent; the digits after it are read by std::stoull.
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

// Exception names are compared without regard to case on both sides.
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
    // Example: a lister Q packet with "Count(3)" needs a call "q.q 3"; one without a count needs
    // "q.q -".
    for (const auto& call : ours.calls) found |= call == "q.q " + (counted ? std::to_string(a) : std::string("-"));
    if (!found) return "Q count";
  }
  if (hexAfter(theirs.text, "VMID=0x", a)) {
    if (!ourValue(ours, "VMID: ", false, b) || a != b) return "VMID";
  }
  if (hexAfter(theirs.text, "CID=0x", a)) {
    if (!ourValue(ours, "ContextID: ", false, b) || a != b) return "context ID";
  }
  if (theirs.name == "I_EXCEPT") {
    // Takes the exception name between "Exception.;" and the next ';'; ours must have the call
    // "q.exception Exception " followed by that name.
    static const std::regex name(R"(Exception\.;\s+([^;]+);)");
    std::smatch m;
    if (!std::regex_search(theirs.text, m, name)) return "exception text";
    bool found = false;
    for (const auto& call : ours.calls) found |= lower(call) == lower("q.exception Exception " + m[1].str());
    if (!found) return "exception name " + m[1].str();
  }
  return std::string();
}

// A packet test case; the name of a snapshot folder under kPacketSnapshots.
struct Snapshot {
  const char* name;
  std::size_t minimumPackets;  // after the first A-sync, over all IDs: a floor that shows the comparison ran
};

class Differential : public ::testing::TestWithParam<Snapshot> {};

// Compares our packets with the lister's for every trace ID; returns the number of packets compared after the
// first A-sync.
std::size_t compareWithLister(const ListerStreams& streams, const Unit& unit) {
  std::size_t compared = 0;
  for (const auto& entry : streams) {
    SCOPED_TRACE("trace ID " + testing::RecordingStrategy::hex(entry.first));
    const auto& theirs = entry.second;
    const Bytes stream = concatenated(theirs);
    const auto ours = decodeStream(stream, unit, 1024);
    // Chunks of 1 and 7 bytes cut packets at many different offsets, so a result that depends on
    // where a chunk ends shows up as a difference.
    for (std::size_t chunk : {1u, 7u}) {
      const auto again = decodeStream(stream, unit, chunk);
      EXPECT_EQ(again.size(), ours.size()) << "chunk " << chunk;
      for (std::size_t i = 0; i < std::min(ours.size(), again.size()); ++i)
        if (again[i].kind != ours[i].kind || again[i].length != ours[i].length || again[i].calls != ours[i].calls) {
          // Only the first differing packet of each chunk size is reported.
          ADD_FAILURE() << "chunk " << chunk << " packet " << i;
          break;
        }
    }

    // Before the first A-sync: the lister's unsynchronised bytes are our dropped bytes.
    std::size_t t = 0, o = 0, theirDrop = 0, ourDrop = 0;
    // The lister lists bytes before the first A-sync as I_NOT_SYNC packets and we emit them as
    // KindDrop; only the byte totals are compared, not how each side splits them.
    for (; t < theirs.size() && theirs[t].name != "I_ASYNC"; ++t) {
      EXPECT_EQ(theirs[t].name, "I_NOT_SYNC");
      theirDrop += theirs[t].bytes.size();
    }
    for (; o < ours.size() && ours[o].kind != KindASync; ++o) {
      EXPECT_EQ(ours[o].kind, KindDrop);
      ourDrop += ours[o].length;
    }
    EXPECT_EQ(ourDrop, theirDrop);
    // From the first A-sync on, the lister's packet t and our packet o must agree in kind, in
    // length (our length against the lister's byte count) and in details.
    for (; t < theirs.size() && o < ours.size(); ++t, ++o) {
      const auto kind = kindOfName().find(theirs[t].name);
      const std::string where = "packet " + std::to_string(t) + " " + theirs[t].name + theirs[t].text;
      if (kind == kindOfName().end()) {
        ADD_FAILURE() << "unmapped lister packet " << where;
        // Returning here ends the comparison of every trace ID still to come, not only this one;
        // the count so far goes back to the caller.
        return compared;
      }
      if (ours[o].kind != kind->second || ours[o].length != theirs[t].bytes.size()) {
        ADD_FAILURE() << where << ": ours kind " << ours[o].kind << " length " << ours[o].length;
        return compared;
      }
      const std::string difference = compareDetails(theirs[t], ours[o]);
      if (!difference.empty()) {
        ADD_FAILURE() << where << ": " << difference;
        return compared;
      }
      ++compared;
    }
    // Both sides must be used up, so neither may have packets the other lacks.
    EXPECT_EQ(t, theirs.size());
    EXPECT_EQ(o, ours.size());
  }
  return compared;
}

TEST_P(Differential, SamePacketsAsTheLister) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/" + std::string(GetParam().name) + "/snapshot.ini");
  const std::string snapshot = GetParam().name;
  const ListerStreams streams = runLister(snapshot);
  ASSERT_FALSE(streams.empty());
  // One Unit, read from the snapshot's device files, is used for every trace ID of the snapshot.
  EXPECT_GE(compareWithLister(streams, unitOf(kPacketSnapshots + snapshot)), GetParam().minimumPackets);
}

INSTANTIATE_TEST_SUITE_P(Snapshots, Differential,
                         ::testing::Values(Snapshot{"juno_r1_1", 31000}, Snapshot{"a57_single_step", 9},
                                           Snapshot{"init-short-addr", 29}, Snapshot{"juno-uname-002", 57000},
                                           Snapshot{"bugfix-exact-match", 680000},
                                           Snapshot{"maxdepth78_commopt0", 2400},
                                           Snapshot{"maxdepth0_commopt1", 2400}, Snapshot{"q_elem", 360},
                                           Snapshot{"ete_commit_cancel_1", 76}, Snapshot{"ete_commit_cancel_2", 73},
                                           Snapshot{"ete_commit_cancel_3", 71}),
                         [](const ::testing::TestParamInfo<Snapshot>& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so '-' becomes '_'.
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Context packets of every VMID and context ID width: a copy of a57_single_step (an ETMv4.1 trace unit, whose
// TRCIDR2 the lister honours) with TRCIDR2 set to the widths and a hand-made unformatted stream.
TEST(Differential, ContextFieldWidthsAsTheListerReadsThem) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/a57_single_step/snapshot.ini");
  const std::string source = kPacketSnapshots + "a57_single_step";
  for (unsigned vmidBytes : {0u, 1u, 2u, 4u}) {
    for (unsigned contextIdBytes : {0u, 4u}) {
      SCOPED_TRACE("VMID bytes " + std::to_string(vmidBytes) + ", context ID bytes " + std::to_string(contextIdBytes));
      // Each width combination builds its own snapshot copy and removes it at the end of the
      // iteration.
      const std::string copy = freshFolder("widths_snapshot");
      // snapshot.ini and device1.ini are copied as they are; device2.ini is rewritten below and
      // trace.ini is written from scratch.
      std::system(("cp '" + source + "/snapshot.ini' '" + source + "/device1.ini' '" + copy + "/'").c_str());
      // Clears bits 5-14 (VMIDSIZE and CIDSIZE) of the base value and sets them to the widths.
      // Example: 2 VMID bytes and no context ID give 0x20000008 | (2 << 10) = 0x20000808.
      const std::uint32_t idr2 = (0x20001088u & ~(0x3FFu << 5)) | (vmidBytes << 10) | ((contextIdBytes ? 4u : 0u) << 5);
      char idr2Line[64];
      std::snprintf(idr2Line, sizeof idr2Line, "TRCIDR2(id:0x7A)=0x%08X", idr2);
      std::ifstream device(source + "/device2.ini");
      std::ofstream deviceCopy(copy + "/device2.ini");
      for (std::string line; std::getline(device, line);)
        deviceCopy << (line.rfind("TRCIDR2(", 0) == 0 ? std::string(idr2Line) : line) << "\n";
      deviceCopy.close();
      // One buffer of unformatted source data from stream.bin, bound to the single core and trace
      // source, so the lister decodes the file's bytes as one trace unit's stream.
      std::ofstream(copy + "/trace.ini") << "[trace_buffers]\nbuffers=buffer0\n\n[buffer0]\nname=RAW\nfile=stream.bin\n"
                                            "format=source_data\n\n[core_trace_sources]\nCortex-A57_0=CSETM_0\n\n"
                                            "[source_buffers]\nCSETM_0=RAW\n";
      // VMID 0x44332211 and context ID 0x88776655, each cut to its width.
      const Bytes vmid = Bytes{0x11, 0x22, 0x33, 0x44};
      const Bytes contextId = Bytes{0x55, 0x66, 0x77, 0x88};
      // A trace unit announces only the fields it has.
      auto fields = [&](std::uint8_t c) {
        if (vmidBytes == 0) c &= ~0x40;
        if (contextIdBytes == 0) c &= ~0x80;
        Bytes b{c};
        if (c & 0x40) b.insert(b.end(), vmid.begin(), vmid.begin() + vmidBytes);
        if (c & 0x80) b.insert(b.end(), contextId.begin(), contextId.begin() + contextIdBytes);
        return b;
      };
      Bytes stream(11, 0x00);
      for (const Bytes& part : {Bytes{0x80, 0x01, 0x00, 0x04, 0x81}, fields(0xD1), Bytes{0xF7, 0x81}, fields(0x52),
                                Bytes{0xDB, 0x81}, fields(0x90),
                                Bytes{0x9D, 0x12, 0x5A, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x85, 0x13, 0x5A, 0xFE,
                                      0xFF, 0x00, 0x00, 0x00, 0x00},
                                fields(0xF2), Bytes{0xF7, 0x82, 0x01, 0x02, 0x03, 0x04}, fields(0xC0), Bytes{0x04}})
        stream.insert(stream.end(), part.begin(), part.end());
      std::ofstream(copy + "/stream.bin", std::ios::binary)
          .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));

      const ListerStreams streams = runListerAt(copy, "widths");
      ASSERT_EQ(streams.size(), 1u);
      // The lister's packets must cover the hand-made stream byte for byte.
      EXPECT_EQ(concatenated(streams.begin()->second), stream);
      // Only the widths differ from the defaults; commit option and depth keep the Unit's initial
      // values.
      Unit unit;
      unit.vmidBytes = static_cast<std::uint8_t>(vmidBytes);
      unit.contextIdBytes = static_cast<std::uint8_t>(contextIdBytes);
      // Every width combination must give the same 13 packets from the first A-sync on, so each
      // width changes only the length of the context fields.
      EXPECT_EQ(compareWithLister(streams, unit), 13u);
      std::system(("rm -rf '" + copy + "'").c_str());
    }
  }
}

// Our unformatter splits juno_r1_1's formatted buffer into the same per-ID streams the lister decodes.
TEST(Differential, UnformatterGivesTheListersStreams) {
  KT9_REQUIRE_COMMANDS("libopencsd-bin", "trc_pkt_lister");
  KT9_REQUIRE_TEST_DATA("opencsd-snapshots/juno_r1_1/cstrace.bin");
  std::ifstream in(kPacketSnapshots + "juno_r1_1/cstrace.bin", std::ios::binary);
  // The formatted buffer is read whole; an empty read stops the test before unformatting.
  const Bytes raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(raw.empty());
  vexaov::UnformatterOvPlugin unformatter;
  vexaov::AtbPayloadMap payload;
  // The unformatter splits the frames into a payload per trace ID.
  unformatter.unformat(raw.data(), static_cast<std::uint32_t>(raw.size()), 0, payload);
  const ListerStreams streams = runLister("juno_r1_1");
  // Trace ID 0x10 must be present with 55273 bytes, a fixed total that shows the listing was read
  // and parsed.
  ASSERT_EQ(streams.count(0x10), 1u);
  EXPECT_EQ(concatenated(streams.at(0x10)).size(), 55273u);
  // Each stream the lister decoded must equal the unformatter's payload for the same ID, byte for
  // byte.
  for (const auto& entry : streams)
    EXPECT_EQ(payload[static_cast<std::uint8_t>(entry.first)], concatenated(entry.second)) << entry.first;
}

}  // namespace
}  // namespace ETM4_0
