#include "etm40.decoder/tests/OpenCsdFlowOracle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ETM4_0 {
namespace testing {
namespace {

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Sections of an ini file; a key loses its "(...)" suffix ("TRCIDR0(0x078)" is "TRCIDR0").
Ini readIni(const std::string& path) {
  Ini ini;
  std::ifstream in(path);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    key = key.substr(0, key.find('('));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    ini[section][key] = value;
  }
  return ini;
}

std::uint64_t number(const std::string& text) { return text.empty() ? 0 : std::stoull(text, nullptr, 0); }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

// The hexadecimal number right after the first `tag` in `text`; false when there is none.
bool hexAfter(const std::string& text, const std::string& tag, std::uint64_t& value) {
  const auto at = text.find(tag);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  const char* begin = text.c_str() + at + tag.size();
  value = std::strtoull(begin, &end, 16);
  return end != begin;
}


std::string freshFolder(const std::string& name) {
  const std::string work = ::testing::TempDir() + "etm_ocsd_" + name + "_" + std::to_string(::getpid());
  run("rm -rf '" + work + "' && mkdir -p '" + work + "'");
  return work;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Snapshot readSnapshot(const std::string& folder, const std::string& bufferName) {
  Snapshot snapshot;
  snapshot.folder = folder;
  const Ini top = readIni(folder + "/snapshot.ini");
  std::map<std::string, Ini> devices;  // by device name
  for (const auto& entry : top.count("device_list") ? top.at("device_list") : std::map<std::string, std::string>()) {
    Ini device = readIni(folder + "/" + entry.second);
    devices[device["device"]["name"]] = std::move(device);
  }
  const Ini trace = readIni(folder + "/" + top.at("trace").at("metadata"));
  // The buffer named `bufferName`, else the first one listed.
  const std::string buffers = trace.at("trace_buffers").at("buffers") + ",";
  std::string buffer = buffers.substr(0, buffers.find(','));
  for (std::size_t at = 0; at < buffers.size(); at = buffers.find(',', at) + 1) {
    const std::string section = buffers.substr(at, buffers.find(',', at) - at);
    if (trace.count(section) && trace.at(section).count("name") && trace.at(section).at("name") == bufferName)
      buffer = section;
  }
  snapshot.traceFile = trace.at(buffer).at("file");
  snapshot.formatted = trace.at(buffer).at("format") == "coresight";
  std::map<std::string, bool> seen;
  for (const auto& entry : trace.at("core_trace_sources")) {
    Ini& core = devices[entry.first];
    Ini& unit = devices[entry.second];
    SnapshotCore c;
    c.coreName = entry.first;
    c.coreType = core["device"]["type"];
    c.traceId = static_cast<unsigned>(number(unit["regs"]["TRCTRACEIDR"]) & 0x7F);
    c.commitOption = static_cast<std::uint32_t>((number(unit["regs"]["TRCIDR0"]) >> 29) & 1u);
    c.maxSpeculationDepth = static_cast<std::uint32_t>(number(unit["regs"]["TRCIDR8"]));
    c.returnStack = ((number(unit["regs"]["TRCCONFIGR"]) >> 12) & 1u) != 0;
    if (unit["regs"].count("TRCIDR2")) {
      // VMIDSIZE (bits 10-14): 0, 8, 16 or 32 bits as 0, 1, 2, 4; CIDSIZE (bits 5-9): 0 or 32 bits as 0, 4.
      const std::uint64_t idr2 = number(unit["regs"]["TRCIDR2"]);
      c.vmidBits = static_cast<std::uint32_t>(((idr2 >> 10) & 0x1F) * 8);
      c.contextIdBits = static_cast<std::uint32_t>(((idr2 >> 5) & 0x1F) * 8);
    }
    snapshot.cores.push_back(c);
    for (const auto& section : core) {
      if (section.first.rfind("dump", 0) != 0) continue;
      SnapshotImage image{section.second.at("file"), number(section.second.at("address")), 0};
      if (section.second.count("length")) image.length = number(section.second.at("length"));
      const std::string key = image.dumpFile + "@" + std::to_string(image.address);
      if (!seen[key]) snapshot.images.push_back(image);
      seen[key] = true;
    }
  }
  return snapshot;
}

Flows listerFlows(const std::string& snapshotFolder, const std::map<std::uint64_t, std::uint32_t>& instructionSizes,
                  const std::string& bufferName, std::uint64_t longestRange) {
  const std::string work = freshFolder("lister_flow");
  const std::string source = bufferName.empty() ? std::string() : " -src_name '" + bufferName + "'";
  run("cd '" + work + "' && trc_pkt_lister -ss_dir '" + snapshotFolder + "'" + source +
      " -decode -logfilename out.ppl > /dev/null 2>&1");
  const Flows flows = readListerFlows(work + "/out.ppl", instructionSizes, longestRange);
  run("rm -rf '" + work + "'");
  return flows;
}

Flows readListerFlows(const std::string& listing, const std::map<std::uint64_t, std::uint32_t>& instructionSizes,
                      std::uint64_t longestRange) {
  Flows flows;
  std::map<unsigned, std::uint64_t> waiting;  // source of a taken branch whose target is the next address
  // A taken direct branch waiting for the next range, and the last address packet after it. When that address
  // is where the next range starts, the packet moved the position (the code that ran differs from the image):
  // the listing does not state the branch's target.
  std::map<unsigned, bool> direct;
  std::map<unsigned, std::uint64_t> addressPacket;
  std::map<unsigned, std::string> previousKind;  // kind of the element before
  std::map<unsigned, bool> repeatedLoss;          // the last loss repeats the one right before it
  std::map<unsigned, bool> runaway;               // a range left out; its ADDR_NACC goes too
  std::map<unsigned, std::string> qPacketIndex;   // index of the last Q packet
  std::ifstream in(listing);
  // Elements read "Idx:<n>; ID:<hex>; OCSD_GEN_TRC_ELEM_<kind>(<text>)"; with -decode packets read
  // "Idx:<n>; ID:<hex>; [0x.. ];\tI_<kind> : ... Addr=0x<address>; ...".
  const std::string elementTag = "; OCSD_GEN_TRC_ELEM_";
  for (std::string line; std::getline(in, line);) {
    const auto idAt = line.find("; ID:");
    if (line.rfind("Idx:", 0) != 0 || idAt == std::string::npos) continue;
    unsigned id = static_cast<unsigned>(std::stoul(line.substr(idAt + 5), nullptr, 16));
    const auto tagAt = line.find(elementTag);
    // Packets of a buffer without frames are listed under ID 0; their elements under the source's ID.
    if (id == 0 && tagAt == std::string::npos && flows.size() == 1) id = flows.begin()->first;
    std::uint64_t value = 0;
    const std::string index = line.substr(4, line.find(';') - 4);
    if (tagAt == std::string::npos) {
      if (direct[id] && line.find("\tI_ADDR_") != std::string::npos && hexAfter(line, "Addr=0x", value))
        addressPacket[id] = value;
      if (line.find("\tI_Q ") != std::string::npos) qPacketIndex[id] = index;
      continue;
    }
    const auto open = line.find('(', tagAt);
    const std::string kind = line.substr(tagAt + elementTag.size(), open - tagAt - elementTag.size());
    const std::string text = line.substr(open + 1);
    Flow& flow = flows[id];
    auto arrive = [&](std::uint64_t target) {
      if (!waiting.count(id)) return;
      const bool moved = direct[id] && addressPacket.count(id) && addressPacket[id] == target;
      flow.taken.emplace_back(waiting[id], moved ? kNoTarget : target);
      waiting.erase(id);
      direct[id] = false;
      addressPacket.erase(id);
    };
    const auto countAt = text.find("num_i(");
    if (kind == "INSTR_RANGE" && countAt != std::string::npos &&
        std::stoull(text.substr(countAt + 6)) > longestRange) {
      runaway[id] = true;
    } else if (kind == "ADDR_NACC" && runaway[id]) {
      runaway[id] = false;
      repeatedLoss[id] = false;
    } else if (kind == "INSTR_RANGE" && hexAfter(text, "exec range=0x", value)) {
      // "exec range=0x<start>:[0x<end>] num_i(<n>) last_sz(<n>) (ISA=<isa>) <E|N> <type> ..."
      runaway[id] = false;
      const std::uint64_t start = value;
      std::uint64_t end = 0;
      hexAfter(text, ":[0x", end);
      arrive(start);
      std::uint64_t last = start;
      for (std::uint64_t a = start; a < end;) {
        flow.executed.push_back(last = a);
        const auto size = instructionSizes.find(a);
        a += size == instructionSizes.end() ? 4 : size->second;
      }
      const auto isa = text.find(") ", text.find("(ISA="));
      // "E <type>": BR direct, iBR indirect, ISB a barrier (the program goes on with the next instruction), ---
      // no waypoint.
      const bool taken = isa != std::string::npos && text.compare(isa + 2, 2, "E ") == 0;
      // The range of a Q packet (listed under its index) is a linear event of ours, even where it ends on a
      // waypoint.
      const bool ofQ = qPacketIndex.count(id) && qPacketIndex[id] == index;
      if (taken && !ofQ && text.compare(isa + 4, 3, "---") != 0 && text.compare(isa + 4, 3, "ISB") != 0) {
        waiting[id] = last;
        direct[id] = text.compare(isa + 4, 3, "BR ") == 0;
      }
    } else if (kind == "I_RANGE_NOPATH" && hexAfter(text, "first 0x", value)) {
      // "first 0x<start>:[next 0x<address>] num_i(<n>)": instructions ran from <start>, their path not traced.
      // After an indirect branch still waiting for its target <start> is only the address after the branch.
      arrive(waiting.count(id) && !direct[id] ? kNoTarget : value);
    } else if (kind == "ADDR_NACC" && hexAfter(text, " 0x", value)) {
      arrive(value);
      repeatedLoss[id] = previousKind[id] == "ADDR_NACC" && flow.lost.back() == value;
      flow.lost.push_back(value);
      flow.executedBeforeLost.push_back(flow.executed.size());
    } else if (kind == "EXCEPTION") {
      // An exception right after a loss walks again from the stale position and repeats the loss: it is one.
      if (previousKind[id] == "ADDR_NACC" && repeatedLoss[id]) {
        flow.lost.pop_back();
        flow.executedBeforeLost.pop_back();
      }
      if (text.find("[addr also prev br tgt]") != std::string::npos && hexAfter(text, "pref ret addr:0x", value))
        arrive(value);
    } else if (kind == "TRACE_ON" || kind == "NO_SYNC" || kind == "EO_TRACE") {
      arrive(kNoTarget);
    }
    previousKind[id] = kind;
  }
  return flows;
}

std::vector<std::string> buildImages(const Snapshot& snapshot, const std::string& work, const std::string& elfFormat) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < snapshot.images.size(); ++i) {
    const SnapshotImage& image = snapshot.images[i];
    const std::string base = work + "/image" + std::to_string(i);
    const std::string dump = snapshot.folder + "/" + image.dumpFile;
    const std::string cut = image.length ? "head -c " + std::to_string(image.length) + " '" + dump + "'"
                                         : "cat '" + dump + "'";
    char address[32];
    std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(image.address));
    // -N: one segment, exactly at the address; no segment of ELF headers that could overlap another image.
    const std::string command = cut + " > '" + base + ".bin' && llvm-objcopy-14 -I binary -O " + elfFormat +
                                " --rename-section=.data=.text,alloc,load,readonly,code '" + base + ".bin' '" + base +
                                ".o' && ld.lld -N -Ttext=" + address + " '" + base + ".o' -o '" + base +
                                ".elf' 2> /dev/null";
    EXPECT_TRUE(run(command)) << command;
    paths.push_back(base + ".elf");
  }
  return paths;
}

std::vector<std::uint8_t> coreSightFrames(unsigned id, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  const std::uint8_t idByte = static_cast<std::uint8_t>((id << 1) | 1);
  const std::uint8_t nullId = 0x01;  // ID 0: the rest of the frame belongs to no source
  while (at < bytes.size()) {
    std::uint8_t frame[16] = {};
    std::uint8_t flags = 0;
    auto data = [&](int position) {
      const std::uint8_t b = bytes[at++];
      if (position % 2 == 0) {
        frame[position] = static_cast<std::uint8_t>(b & 0xFE);
        flags = static_cast<std::uint8_t>(flags | ((b & 1u) << (position / 2)));
      } else {
        frame[position] = b;
      }
    };
    const std::size_t left = bytes.size() - at;
    if (left >= 14 || left % 2 == 1) {
      // The ID, then up to 14 bytes; a short frame ends with a change to ID 0 at an even position.
      frame[0] = idByte;
      int p = 1;
      for (; p <= 14 && at < bytes.size(); ++p) data(p);
      if (p <= 14) frame[p] = nullId;
    } else {
      // An even number of bytes below 14: they carry on the ID of the frame before.
      int p = 0;
      for (; at < bytes.size(); ++p) data(p);
      frame[p] = nullId;
    }
    frame[15] = flags;
    out.insert(out.end(), frame, frame + 16);
  }
  return out;
}

std::pair<std::string, std::string> writeDecoderInputs(const Snapshot& snapshot, const std::vector<std::string>& images,
                                                       const std::string& work) {
  auto attribute = [](const std::string& kind, const std::string& name, const std::string& value) {
    return "<" + kind + "Attribute><Name>" + name + "</Name><DefaultValue>" + value + "</DefaultValue></" + kind +
           "Attribute>\n";
  };
  std::string imageList;
  for (std::size_t i = 0; i < images.size(); ++i) imageList += attribute("File", "Image " + std::to_string(i), images[i]);
  std::string cores;
  for (const auto& core : snapshot.cores) {
    cores += "<ConfigBlock><Name>" + core.coreName + "</Name>\n" +
             attribute("UInt32", "ATB ID", std::to_string(core.traceId)) + attribute("String", "Decoder ID", "ETM") +
             attribute("String", "UI Name", core.coreType + " " + std::to_string(core.traceId)) +
             attribute("UInt32", "IDR0_COMMOPT", std::to_string(core.commitOption)) +
             attribute("UInt32", "IDR8_MAX_SPEC_DEPTH", std::to_string(core.maxSpeculationDepth)) +
             attribute("UInt32", "CONFIGR_RS", core.returnStack ? "1" : "0") +
             attribute("UInt32", "IDR2_VMIDSIZE", std::to_string(core.vmidBits)) +
             attribute("UInt32", "IDR2_CIDSIZE", std::to_string(core.contextIdBits)) +
             "<EnumAttribute><Name>TraceScenario</Name><DefaultValue>InstructionTrace</DefaultValue><EnumValues>"
             "InstructionTrace;DataValue;DataAddress;UbootTrace</EnumValues><AllowMultiple>true</AllowMultiple>"
             "</EnumAttribute>\n<ConfigBlock><Name>Target Images</Name><Mutable>true</Mutable>\n" +
             imageList + "</ConfigBlock>\n</ConfigBlock>\n";
  }
  const std::string platform = work + "/platform.xml";
  std::ofstream(platform) << "<VEXAOV><Configuration><Name>snapshot</Name><Version>1.0</Version>\n<ConfigBlock><Name>"
                             "Trace Generators</Name><ConfigBlock><Name>CORE</Name>\n"
                          << cores << "</ConfigBlock></ConfigBlock></Configuration></VEXAOV>\n";
  std::string trace = snapshot.folder + "/" + snapshot.traceFile;
  if (!snapshot.formatted) {
    const std::string text = readText(trace);
    const auto frames =
        coreSightFrames(snapshot.cores.at(0).traceId, std::vector<std::uint8_t>(text.begin(), text.end()));
    trace = work + "/frames.bin";
    std::ofstream(trace, std::ios::binary)
        .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size()));
  }
  return {platform, trace};
}

std::string runDecoder(const std::string& platform, const std::string& trace, const std::string& work,
                       const std::string& chunk) {
  const std::string out = work + "/rows_" + chunk + ".csv";
  const std::string command = "'" + std::string(KT9_BINARY_DIR) + "/bin/kt9.decoder' -c " + chunk + " -t '" +
                              platform + "' -i '" + trace + "' -o '" + out + "' > '" + work + "/stdout.txt' 2>&1";
  if (!run(command)) {
    ADD_FAILURE() << command << "\n" << readText(work + "/stdout.txt");
    return std::string();
  }
  return readText(out);
}

std::vector<std::string> csvRowFields(const std::string& line) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = line.find(line[at] == '"' ? "\"," : ",", at);
    if (end == std::string::npos) end = line.size();
    if (at < line.size() && line[at] == '"') ++end;
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

Flows csvFlows(const std::string& csv, const Snapshot& snapshot) {
  std::map<std::string, unsigned> idOfSource;
  for (const auto& core : snapshot.cores) idOfSource[core.coreType + " " + std::to_string(core.traceId)] = core.traceId;
  // Rows: index,source,type,key,key,description (quoted when it holds commas),address,destination,...;
  // the instructions of a row follow it as ,,,,,"0x<address> <text>".
  const std::string lostText = "Program flow lost - ETM - ";
  Flows flows;
  Flow* flow = nullptr;
  std::string kind;
  std::istringstream in(csv);
  std::uint64_t value = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(",,,,,\"0x", 0) == 0) {
      if (flow && kind == "Linear" && hexAfter(line, "\"0x", value)) flow->executed.push_back(value);
      continue;
    }
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const std::vector<std::string> fields = csvRowFields(line);
    if (fields.size() < 8) continue;
    kind = fields[2];
    flow = idOfSource.count(fields[1]) ? &flows[idOfSource[fields[1]]] : nullptr;
    if (!flow) continue;
    if (kind == "Branch") {
      const std::uint64_t source = std::stoull(fields[6], nullptr, 16);
      flow->executed.push_back(source);
      flow->taken.emplace_back(source, fields[7].empty() ? kNoTarget : std::stoull(fields[7], nullptr, 16));
    } else if (kind == "Error" && fields[5].rfind(lostText, 0) == 0 && hexAfter(fields[5], " at address 0x", value)) {
      flow->lost.push_back(value);
      flow->executedBeforeLost.push_back(flow->executed.size());
    }
  }
  return flows;
}

std::vector<std::uint64_t> departures(const Flow& flow) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < flow.lost.size(); ++i)
    if (i == 0 || flow.executedBeforeLost[i] != flow.executedBeforeLost[i - 1]) out.push_back(flow.lost[i]);
  return out;
}

std::string compareFlows(const Flow& theirs, const Flow& ours) {
  auto hex = [](std::uint64_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
  };
  auto firstDifference = [&](const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b,
                             const std::string& what) -> std::string {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return std::string();
    return what + " differ at " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" +
           std::to_string(b.size()) + ": lister " + (i < a.size() ? hex(a[i]) : "end") + ", ours " +
           (i < b.size() ? hex(b[i]) : "end");
  };
  std::string d = firstDifference(theirs.executed, ours.executed, "executed addresses");
  if (d.empty()) d = firstDifference(departures(theirs), ours.lost, "lost positions");
  if (!d.empty()) return d;
  // Where trace broke off before the lister walked on, it states no target; ours may know it from an address
  // packet that came before the break.
  std::vector<std::uint64_t> a, b;
  for (std::size_t i = 0; i < theirs.taken.size(); ++i) {
    const bool stated = theirs.taken[i].second != kNoTarget;
    a.insert(a.end(), {theirs.taken[i].first, theirs.taken[i].second});
    if (i < ours.taken.size())
      b.insert(b.end(), {ours.taken[i].first, stated ? ours.taken[i].second : kNoTarget});
  }
  for (std::size_t i = theirs.taken.size(); i < ours.taken.size(); ++i)
    b.insert(b.end(), {ours.taken[i].first, ours.taken[i].second});
  return firstDifference(a, b, "taken branches (source, target)");
}

}  // namespace testing
}  // namespace ETM4_0
