/*
 * Turns each chunk of raw bytes from a Nexus source into parsed messages, as one layer of a
 * decorator pipeline. On the first chunk from an ATB ID, `parse` builds that source's parser from
 * a description file. The file is the explicit one, else one next to the configuration file, else
 * one in a fallback folder. Later chunks reuse the parser. NXC sources may have the words of each
 * 16-byte block reordered first. Until a source's stream is entered, its bytes are gathered in a
 * per-source sync record. An unparsed message after the first one clears that record's flag, so
 * gathering starts again. Parsers live in a map guarded by a recursive mutex; carried bytes, sync
 * records, failed sources and fallback paths are plain per-ATB-ID maps.
 */
#include "nexus.parser/ZelkorNexusParserLayer.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <iostream>
#include <mutex>

#include "common/PathHelpers.h"
#include "common/WorkaroundsManager.h"
#include "nexus.parser/NexusParser.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {

namespace {

// An empty path is rejected without touching the filesystem. The error_code overload makes a
// failing existence check yield false instead of throwing.
bool somethingAt(const std::string& path) {
  boost::system::error_code ignored;
  return !path.empty() && boost::filesystem::exists(path, ignored);
}

// A stream is entered at a place where the messages that follow the first are all parsed, come from source ids
// below 0x100, and carry non-decreasing timestamps in their TCODE 0 messages.
bool plausibleMessages(const MessageList& messages) {
  // Starting at zero lets the first TSTAMP found pass with any value.
  std::uint64_t lastTimestamp = 0;
  for (std::size_t i = 1; i < messages.size(); ++i) {
    const vexaov::NexusMessage& m = *messages[i];
    // Only bits 8 and 9 of the source id are tested: 0x0FF and 0x4FF pass, 0x100 and 0x200 fail.
    if (!m.isParsed() || (m.getSrcId() & 0x300) != 0) return false;
    if (m.getTCode() != 0) continue;
    // TCODE 0 messages without a TSTAMP field are skipped. Only the low word of the stamp is
    // compared.
    if (const vexaov::FixedBitset* stamp = m.findFieldByName("TSTAMP", 0xFFFFFFFFu)) {
      if (stamp->lowWord() < lastTimestamp) return false;
      lastTimestamp = stamp->lowWord();
    }
  }
  return true;
}

}  // namespace

// The folder is joined with a literal "/", so NexusMc with "cfg" gives "cfg/nexus_mc.xml" and an
// empty folder gives "/nexus_mc.xml". The empty result for other architectures is later refused by
// somethingAt.
std::string ZelkorNexusParserLayer::descriptionFileName(int architecture, const std::string& folder) {
  switch (architecture) {
    case NexusTqpu: return folder + "/nexus_tqpu.xml";
    case NexusMc: return folder + "/nexus_mc.xml";
    case NexusQuorV: return folder + "/quorv_parser.xml";
    default: return std::string();
  }
}

// Both arguments are ignored, so every source counts as parsed.
bool ZelkorNexusParserLayer::isParsedSource(std::uint8_t, std::string) { return true; }

// The base start runs first. A non-empty description-file property is then replaced by what
// vexaov::shortenLongPath returns for it.
void ZelkorNexusParserLayer::start() {
  ZelkorDecorator::start();
  std::string description;
  if (getStringProperty(ZelkorProperty::NexusDescriptionFile, description) && !description.empty())
    setStringProperty(ZelkorProperty::NexusDescriptionFile, vexaov::shortenLongPath(description, false));
}

// Returns a copy taken under the lock, so callers iterate without holding it. The shared_ptr
// copies keep each parser alive meanwhile.
ZelkorNexusParserLayer::ParserMap ZelkorNexusParserLayer::getParsers() {
  std::lock_guard<boost::recursive_mutex> guard(m_ParserLock);
  return m_Parsers;
}

void ZelkorNexusParserLayer::registerParser(std::shared_ptr<vexaov::Plugin> parser, unsigned atbId) {
  std::lock_guard<boost::recursive_mutex> guard(m_ParserLock);
  // Only the low 8 bits of atbId form the key, so 0x105 and 0x05 share one slot. A second
  // registration replaces the first.
  m_Parsers[static_cast<std::uint8_t>(atbId & 0xFF)] = std::move(parser);
}

// Path resolution order is the explicit description path, then the architecture's file beside the
// configuration, then the cached fallback, then the fallback folder property. Whichever path
// results must exist, or status is StatusUnknownDecoder and null is returned.
std::shared_ptr<vexaov::NexusParser> ZelkorNexusParserLayer::createParser(int atbId,
                                                                          const std::string& descriptionPath,
                                                                          const std::string& configurationPath,
                                                                          int& status) {
  std::string path = descriptionPath;
  if (path.empty()) {
    const int architecture = architectureOfSource(static_cast<unsigned>(atbId & 0xFF), configurationPath);
    if (architecture == NexusNone) {
      status = StatusUnknownDecoder;
      return nullptr;
    }
    std::string folder = boost::filesystem::path(configurationPath).parent_path().string();
    // A configuration given as a bare file name has an empty parent, so the current directory is
    // searched.
    if (folder.empty()) folder = ".";
    path = descriptionFileName(architecture, folder);
    if (!somethingAt(path)) {
      auto cached = m_FallbackDescriptions.find(architecture);
      if (cached != m_FallbackDescriptions.end()) {
        path = cached->second;
      } else {
        std::string fallbackFolder;
        // The property's presence is not checked; without it the folder stays empty and the lookup
        // goes to the root path.
        getStringProperty(ZelkorProperty::NexusDescriptionFolder, fallbackFolder);
        const std::string fallback = descriptionFileName(architecture, fallbackFolder);
        if (somethingAt(fallback)) {
          path = fallback;
          // Only fallbacks that exist are cached, so a miss is looked up again on a later call.
          m_FallbackDescriptions[architecture] = fallback;
        }
      }
    }
  }
  // This check covers an explicit description path too. When such a path is missing, the error
  // below is printed as well.
  if (somethingAt(path)) {
    std::cout << "INFO: Using Nexus Messages description file " << path << std::endl;
    status = StatusOk;
    return std::make_shared<vexaov::NexusParser>(path.c_str());
  }
  std::cerr << std::endl << "ERROR: Unsupported architecture." << std::endl;
  status = StatusUnknownDecoder;
  return nullptr;
}

void ZelkorNexusParserLayer::applyWordOrderWorkaround(std::uint8_t atbId, ByteVector& bytes) {
  // operator[] creates an empty carry on a source's first call.
  ByteVector& carry = m_Carry[atbId];
  if (!carry.empty()) {
    bytes.insert(bytes.begin(), carry.begin(), carry.end());
    carry.clear();
  }
  // whole is the largest multiple of 16 not above the size. For example, 10 carried bytes plus 30
  // new ones give 40, so 32 bytes are reordered and 8 carried. Under 16 bytes, all are carried and
  // bytes ends empty.
  const std::size_t whole = bytes.size() - bytes.size() % 16;
  for (std::size_t block = 0; block < whole; block += 16) {
    // Bytes 0-3 swap with 12-15 and bytes 4-7 with 8-11, which reverses the order of the four
    // 32-bit words.
    std::swap_ranges(bytes.begin() + block, bytes.begin() + block + 4, bytes.begin() + block + 12);
    std::swap_ranges(bytes.begin() + block + 4, bytes.begin() + block + 8, bytes.begin() + block + 8);
  }
  carry.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end());
  bytes.resize(whole);
}

void ZelkorNexusParserLayer::synchronizeSource(NexusSync& record, vexaov::NexusParser* parser, bool bigEndian,
                                               ByteVector& bytes, bool inhibitSourceId,
                                               std::uint32_t encoderSourceId) {
  if (!parser) return;
  // Moving the bytes into pending and clearing the caller's vector makes parse return early while
  // gathering.
  record.pending.insert(record.pending.end(), bytes.begin(), bytes.end());
  bytes.clear();
  if (record.pending.size() < kSyncMinimumBytes) return;

  // Candidate start offsets: the search window is one byte wide, so only offset 0 is tried; it is taken even
  // when it does not look valid, so the source always ends up entered.
  constexpr std::size_t kSearchWindow = 1;
  std::size_t chosen = 0, best = 0;
  for (std::size_t offset = 0; offset < kSearchWindow; ++offset) {
    // Each trial starts from a reset parser so that no state from an earlier trial affects it.
    parser->reset();
    MessageList trial;
    try {
      parser->parseMessages(record.pending.data() + offset, static_cast<std::uint32_t>(record.pending.size() - offset),
                            bigEndian ? 1u : 0u, trial, inhibitSourceId, encoderSourceId);
      if (!trial.empty() && trial.size() > best && plausibleMessages(trial)) {
        best = trial.size();
        chosen = offset;
      }
    } catch (const std::exception&) {
      // A candidate whose messages cannot be read is not valid.
    }
  }
  bytes.assign(record.pending.begin() + static_cast<std::ptrdiff_t>(chosen), record.pending.end());
  record.synchronized = true;
  record.pending.clear();
  // The final reset makes the real parse in parse begin from a clean parser.
  parser->reset();
}

int ZelkorNexusParserLayer::parse(std::uint8_t atbId, ByteVector bytes, bool bigEndian, MessageList& messages) {
  // Works on a copy, so the lock is held only for the copy.
  const ParserMap parsers = getParsers();
  std::string descriptionPath, configurationPath;
  getStringProperty(ZelkorProperty::NexusDescriptionFile, descriptionPath);
  getStringProperty(ZelkorProperty::ConfigurationFile, configurationPath);

  std::shared_ptr<vexaov::NexusParser> parser;
  auto known = parsers.find(atbId);
  if (known == parsers.end()) {
    // Sources that failed once are neither retried nor reported again.
    if (m_FailedSources.count(atbId)) return StatusUnknownDecoder;
    int status = StatusOk;
    parser = createParser(atbId, descriptionPath, configurationPath, status);
    // Called for success as well as failure.
    reportStatus(status, "");
    if (status != StatusOk) {
      m_FailedSources.insert(atbId);
      return status;
    }
    registerParser(parser, atbId);
  } else {
    // Yields null when the registered plugin is not a NexusParser. The check below then returns
    // StatusOk and drops the chunk.
    parser = std::dynamic_pointer_cast<vexaov::NexusParser>(known->second);
  }

  auto& slot = m_Sync[atbId];
  // The sync record is created on a source's first chunk and kept for later chunks.
  if (!slot) slot = std::make_shared<NexusSync>();
  NexusSync& record = *slot;
  if (!parser) return StatusOk;

  int status = StatusOk;
  const SourceInfo info = getSourceInfo(atbId, status);
  if (status == StatusOk) {
    std::string socName;
    getStringProperty(ZelkorProperty::SocName, socName);
    // Applies only when the source's first decoder id is DecoderNxc and the workaround is enabled
    // for the configured SoC name.
    if (!info.decoderIds.empty() && info.decoderIds.front() == DecoderNxc &&
        vexaov::WorkaroundsManager::instance().isEnabled(kWordOrderWorkaround, socName)) {
      applyWordOrderWorkaround(atbId, bytes);
      if (bytes.empty()) return StatusOk;
    }
  }

  try {
    bool entered = false;
    // entered is also set when synchronizeSource only gathered bytes. bytes is then empty and the
    // check below returns.
    if (!record.synchronized) {
      synchronizeSource(record, parser.get(), bigEndian, bytes, info.inhibitSourceId, info.encoderSourceId);
      entered = true;
    }
    if (bytes.empty()) return StatusOk;
    // Messages are appended, so the check starts at this chunk's first new entry.
    const std::size_t first = messages.size();
    parser->parseMessages(bytes.data(), static_cast<std::uint32_t>(bytes.size()), bigEndian ? 1u : 0u, messages,
                          info.inhibitSourceId, info.encoderSourceId);
    // The first message of a freshly entered stream may be cut; any later unparsed one means sync was lost.
    for (std::size_t i = first + (entered ? 1 : 0); i < messages.size(); ++i) {
      if (!messages[i]->isParsed()) {
        // Clearing the flag sends the next chunk back through gathering and synchronizeSource.
        record.synchronized = false;
        break;
      }
    }
  } catch (...) {
    std::cerr << std::endl << "An error occurred during parsing operation." << std::endl;
  }
  return StatusOk;
}

}  // namespace zelkor
