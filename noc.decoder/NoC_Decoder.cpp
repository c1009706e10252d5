/*
 * Turns a byte stream into NoC events. Each decode appends its bytes to the context, and
 * decodePackets then alternates between searchSync, which drops bytes until the 8-byte SYNC
 * pattern, and readCells. readCells gathers little-endian 64-bit cells until one with bit 63 set
 * ends a packet, which it hands to dispatchPacket. Bytes not yet consumed stay pending for the
 * next call. Sources without cell sync skip the search.
 */
#include "noc.decoder/NoC_Decoder.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "common/ConfigAttribute.h"
#include "common/Configuration.h"
#include "noc.decoder/NoCEvents.h"
#include "noc.decoder/NoCLog.h"
#include "noc.decoder/NoC_DecoderContext.h"
#include "noc.decoder/PacketDecoders.h"

namespace NOC {
namespace {

const std::uint8_t kSyncPattern[8] = {0xC3, 0xF0, 0x15, 0x4B, 0x87, 0xEA, 0x96, 0x2D};
// Equals readCell applied to kSyncPattern: byte C3 lands lowest and 2D highest.
constexpr std::uint64_t kSyncCell = 0x2D96EA874B15F0C3ull;
constexpr std::uint64_t kLastCellFlag = std::uint64_t(1) << 63;
// Longest packet collected; a longer one is reported and dropped.
constexpr std::size_t kMaxPacketCells = 16384;
// Bytes dropped before the SYNC that get an event each; later ones are counted into one event per call.
constexpr std::uint64_t kReportedDrops = 64;

bool debugEnabled() { return decoderLog().isDebugEnabled(); }
void logDebug(const std::string& message) { decoderLog().Get(message, vexaov::logDEBUG); }

// Little-endian: bytes[0] becomes the lowest 8 bits.
std::uint64_t readCell(const std::uint8_t* bytes) {
  std::uint64_t cell = 0;
  for (int k = 7; k >= 0; --k) cell = (cell << 8) | bytes[k];
  return cell;
}

// Lowercase, no leading zeros and no prefix; callers add "0x".
std::string hexText(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// Reports `count` bytes dropped before the SYNC: one event per byte for the first ones of the decoder, the rest
// counted for the summary event of the call.
void dropBytes(NoC_DecoderContext& context, zelkor::EventList& events, const std::uint8_t* bytes, std::size_t count) {
  // With m_droppedBytes at 60 and count 10, four bytes get events. The other six go to
  // m_droppedUnreported in one step, and m_droppedBytes reaches 70.
  for (std::size_t i = 0; i < count; ++i) {
    if (context.m_droppedBytes >= kReportedDrops) {
      context.m_droppedUnreported += count - i;
      context.m_droppedBytes += count - i;
      return;
    }
    ++context.m_droppedBytes;
    if (debugEnabled())
      logDebug("decoder ****** DROP PACKET(byte)(due to missing sync before it) - NoC val=0x" + hexText(bytes[i]) +
               "******");
    createInfoEventforDrop(&context, events, bytes[i]);
  }
}

// Runs at the end of every decode call, so each summary counts only the bytes dropped since the
// previous summary.
void reportUnreportedDrops(NoC_DecoderContext& context, zelkor::EventList& events) {
  if (context.m_droppedUnreported == 0) return;
  createInfoEventWithText(&context, events,
                           "Dropped " + std::to_string(context.m_droppedUnreported) +
                               " bytes due to missing SYNC - NoC");
  context.m_droppedUnreported = 0;
}

void syncFound(NoC_DecoderContext& context, zelkor::EventList& events) {
  if (debugEnabled()) logDebug("decoder ****** SYNC PACKET - NoC ******");
  createInfoEventforNOCSync(&context, events);
  context.m_synced = true;
  context.m_cellAccumulator = 0;
}

void logIncomplete() {
  if (debugEnabled()) logDebug("decoder ****** incomplete packet - NoC ******");
}

}  // namespace

NoC_Decoder::NoC_Decoder(std::string uuid, std::string version, std::string configPath, std::string pluginName,
                         std::string sourceName, std::string qualifiedName)
    : vexaov::Plugin(uuid, version, configPath, pluginName),
      m_context(std::make_shared<NoC_DecoderContext>(std::move(sourceName), std::move(qualifiedName),
                                                     readNoCModule)) {}

NoC_Decoder::~NoC_Decoder() { m_context.reset(); }

void NoC_Decoder::applyConfig() { NOC::setConfig(m_context.get(), getConfig()); }

void NoC_Decoder::decode(zelkor::ByteVector input, zelkor::EventList& events, std::string) { decode(input, events); }

void NoC_Decoder::decode(const std::vector<std::uint8_t>& bytes, zelkor::EventList& events) {
  if (m_context) m_context->appendBytes(bytes);
  decodePackets(m_context.get(), events);
}

std::string NoC_Decoder::specificationPath() const {
  auto configuration = getConfig();
  if (!configuration) return std::string();
  auto path = std::dynamic_pointer_cast<vexaov::StringAttribute>(
      configuration->getAttribute("NoC Modules:Specification Path"));
  return path ? path->getValue(false) : std::string();
}

void NoC_Decoder::decodePackets(NoC_DecoderContext* context, zelkor::EventList& events) {
  if (!contextUsable(context)) return;
  // A step returning false (SYNC found or packet dispatched) loops again over the remaining bytes.
  while (context->pendingSize() != 0) {
    if (!context->m_hasCellSync) context->m_synced = true;
    const bool callEnds = context->m_synced ? readCells(*context, events) : searchSync(*context, events);
    if (callEnds) break;
  }
  // The drop summary comes before the pending event is emitted, and the buffer is compacted last,
  // once all consumption is done.
  reportUnreportedDrops(*context, events);
  putTraceEventInVector(context, events);
  context->compactPendingBytes();
}

bool NoC_Decoder::searchSync(NoC_DecoderContext& context, zelkor::EventList& events) {
  const std::uint8_t* bytes = context.pendingData();
  const std::size_t n = context.pendingSize();
  std::size_t start = 0;
  while (start < n) {
    // For pending bytes 00 C3 F0 15 C3 F0 15 4B 87 EA 96 2D, the search skips to index 1 and
    // matches three bytes. It restarts at index 4 and matches all eight, then drops four bytes and
    // consumes twelve.
    if (bytes[start] != kSyncPattern[0]) {
      // No SYNC can begin before the next C3.
      const void* next = std::memchr(bytes + start, kSyncPattern[0], n - start);
      start = next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes) : n;
      continue;
    }
    std::size_t matched = 1;
    while (matched < 8 && start + matched < n && bytes[start + matched] == kSyncPattern[matched]) ++matched;
    if (matched == 8) {
      // Drops are summarised before the SYNC event, so they come first in `events`.
      dropBytes(context, events, bytes, start);
      reportUnreportedDrops(context, events);
      context.consumeBytes(start + 8);
      syncFound(context, events);
      return false;
    }
    // For example, pending bytes ending in C3 F0 keep those two bytes pending, while everything
    // before them is dropped.
    if (start + matched == n) break;  // a SYNC may begin here: wait for the next piece
    // The matched bytes are dropped; C3 does not recur in the pattern, so the mismatching byte may begin a SYNC.
    start += matched;
  }
  dropBytes(context, events, bytes, start);
  context.consumeBytes(start);
  logIncomplete();
  return true;
}

bool NoC_Decoder::readCells(NoC_DecoderContext& context, zelkor::EventList& events) {
  const std::uint8_t* bytes = context.pendingData();
  const std::size_t n = context.pendingSize();
  std::size_t i = 0;
  // Fewer than 8 leftover bytes stay pending for the next piece.
  while (n - i >= 8) {
    const std::uint64_t cell = readCell(bytes + i);
    i += 8;
    // A SYNC cell does not end a packet: cells gathered before it stay in m_cells.
    if (cell == kSyncCell) {
      syncFound(context, events);
      continue;
    }
    context.m_cells.push_back(cell);
    context.m_cellAccumulator = 0;
    if (!(cell & kLastCellFlag)) {
      // After a drop, the remaining cells of the long packet start a new packet, which ends at its
      // last-cell flag.
      if (context.m_cells.size() >= kMaxPacketCells) {
        context.m_cells.clear();
        createErrorEventWithText(&context, events, "Packet longer than 16384 cells dropped - NoC");
      }
      continue;
    }
    // The packet leaves the context before its decoder runs, so a failing packet leaves nothing behind.
    context.m_packet.swap(context.m_cells);
    context.m_cells.clear();
    context.consumeBytes(i);
    dispatchPacket(context, events);
    return false;
  }
  // m_cells is kept, so a packet cut by the end of the input continues in the next call.
  logIncomplete();
  context.m_cellAccumulator = 0;
  context.consumeBytes(i);
  return true;
}

void NoC_Decoder::dispatchPacket(NoC_DecoderContext& context, zelkor::EventList& events) {
  const std::vector<std::uint64_t>& packet = context.m_packet;
  // Bits 61 and 62 of the first cell give the type: 0xA000000000000000 >> 61 is 5, and 5 & 3 is 1,
  // a statistics packet.
  const unsigned type = static_cast<unsigned>(packet.front() >> 61) & 3u;
  try {
    // The description is loaded only when the first trace or statistics packet arrives; types 2
    // and 3 never load it.
    if (type <= 1 && !context.m_description.loaded())
      context.m_description.load(specificationPath(), std::string(context.descriptionKey()));
    if (type == 0) {
      decodeTracePacket(&context, events, packet);
    } else if (type == 1) {
      decodeStatisticsPacket(&context, events, packet);
    } else {
      if (debugEnabled()) {
        logDebug("-----------!!!------- ERROR - unknown packet type in NoC stream - " + std::to_string(type) + "\n");
        createInfoEventforTest(&context, events,
                               "Test only - ERROR - unknown packet in NoC stream - cell#0=0x" + hexText(packet.front()));
      }
      createErrorEventforUnknown(&context, events);
    }
  } catch (const std::exception& e) {
    createErrorEventWithText(&context, events, std::string("Error decoding NoC packet: ") + e.what());
  }
}

std::shared_ptr<NoC_Decoder> createNoCDecoder(std::string uuid, std::string version, std::string configPath,
                                              std::string pluginName, std::string sourceName,
                                              std::string qualifiedName) {
  return std::make_shared<NoC_Decoder>(std::move(uuid), std::move(version), std::move(configPath),
                                       std::move(pluginName), std::move(sourceName), std::move(qualifiedName));
}

}  // namespace NOC
