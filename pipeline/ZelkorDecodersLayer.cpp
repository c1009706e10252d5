/*
 * Builds and runs the decoders of each trace source. Builders are registered per decoder id.
 * decoderForSource creates a decoder for an ATB ID on first use, either the builder's own decoder
 * or a DecoderChain when the source lists several ids. It caches the result in m_Decoders and
 * remembers failures in m_FailedSources. The decode methods record which builder served each
 * source, and endOfInput and finish use that record to flush decoders and export statistics.
 */
#include "pipeline/ZelkorDecodersLayer.h"

#include <iostream>
#include <mutex>

#include "pipeline/DecoderChain.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {

void ZelkorDecodersLayer::registerBuilder(std::shared_ptr<IZelkorDecoderBuilder> builder) {
  if (!builder) return;
  // A later builder claiming the same id replaces the earlier one; a null builder is ignored.
  for (int id : builder->supportedDecoderIds()) m_Builders[id] = builder;
}

std::shared_ptr<vexaov::Plugin> ZelkorDecodersLayer::createFromBuilder(int decoderId, std::uint32_t sourceId,
                                                                       const SourceInfo& info, int& status) {
  status = StatusOk;
  auto it = m_Builders.find(decoderId);
  if (it == m_Builders.end() || !it->second) {
    status = StatusUnknownDecoder;
    return nullptr;
  }
  // Status stays StatusOk even when the builder returns null; the caller treats a null decoder as
  // failure.
  return it->second->createDecoder(sourceId, info);
}

std::shared_ptr<vexaov::Plugin> ZelkorDecodersLayer::createDecoder(std::uint32_t sourceId, int& status) {
  const SourceInfo info = getSourceInfo(sourceId, status);
  // A source with no ids falls through to an empty chain, and status keeps the answer that
  // getSourceInfo gave.
  if (info.decoderIds.size() == 1) return createFromBuilder(info.decoderIds.front(), sourceId, info, status);

  auto chain = DecoderChain::create();
  for (int id : info.decoderIds) {
    auto decoder = createFromBuilder(id, sourceId, info, status);
    // A member that cannot be made is skipped, but its status is kept. The status left by the last
    // member is what the caller sees.
    if (status != StatusOk) {
      const auto flags = std::cerr.flags();
      std::cerr << "Invalid decoder id : 0x" << std::hex << id << std::endl;
      std::cerr.flags(flags);
      continue;
    }
    if (auto member = std::dynamic_pointer_cast<IDecoder>(decoder)) {
      chain->addDecoder(member);
    } else {
      std::cerr << "Current decoder doesn't implement IDecoder interface" << std::endl;
    }
  }
  return chain;
}

std::shared_ptr<vexaov::Plugin> ZelkorDecodersLayer::decoderForSource(std::uint8_t atbId) {
  auto it = m_Decoders.find(atbId);
  if (it != m_Decoders.end()) return it->second;
  // A source that failed before gets null at once, without a second report.
  if (m_FailedSources.count(atbId)) return nullptr;

  int status = StatusOk;
  auto decoder = createDecoder(atbId, status);
  if (status != StatusOk) {
    // Reported once, never retried: a chain keeps decoding with the members that could be made, a lone decoder
    // that could not be made leaves the source undecoded.
    reportStatus(status, "");
    if (!decoder) {
      m_FailedSources.insert(atbId);
      return nullptr;
    }
  }
  if (decoder) {
    std::lock_guard<boost::recursive_mutex> guard(m_DecodersMutex);
    m_Decoders[atbId] = decoder;
  } else {
    m_FailedSources.insert(atbId);
  }
  return decoder;
}

bool ZelkorDecodersLayer::decode(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::string name) {
  auto decoder = decoderForSource(atbId);
  if (!decoder) return false;
  int status = StatusOk;
  const SourceInfo info = getSourceInfo(atbId, status);
  if (status != StatusOk) return false;

  // Several ids mean the cached decoder must be the DecoderChain built by createDecoder.
  if (info.decoderIds.size() > 1) {
    auto chain = std::dynamic_pointer_cast<DecoderChain>(decoder);
    if (!chain) {
      std::cerr << "[ZelkorDecodersLayer::decode] Invalid chain" << std::endl;
      return false;
    }
    chain->decode(bytes, events, std::move(name));
    return true;
  }
  auto builder = m_Builders.find(info.decoderIds.front());
  if (builder == m_Builders.end() || !builder->second) {
    std::cerr << std::endl << "[decode] Unknown atbID." << std::endl;
    return false;
  }
  // Only sources decoded by a single builder are recorded, so byte-decoded chains get no
  // statistics in finish.
  m_BuilderForSource[atbId] = builder->second;
  builder->second->decodeBytes(bytes, atbId, events, decoder, info, std::move(name));
  return true;
}

bool ZelkorDecodersLayer::decode(MessageList& messages, std::uint8_t atbId, EventList& events, std::string name) {
  auto decoder = decoderForSource(atbId);
  if (!decoder) return false;
  int status = StatusOk;
  const SourceInfo info = getSourceInfo(atbId, status);
  // Messages go to the builder of the first id only, even for a source with several ids.
  auto builder = status == StatusOk ? m_Builders.find(info.decoderIds.front()) : m_Builders.end();
  if (builder == m_Builders.end() || !builder->second) {
    std::cerr << std::endl << "[decode] Unknown atbID." << std::endl;
    return false;
  }
  m_BuilderForSource[atbId] = builder->second;
  builder->second->decodeMessages(messages, atbId, events, decoder, std::move(name));
  return true;
}

void ZelkorDecodersLayer::endOfInput(EventList& events) {
  // Chains finish themselves. Any other decoder is finished through the builder recorded for its
  // source, and a decoder without a recorded builder is not finished.
  for (auto& entry : m_Decoders) {
    if (auto chain = std::dynamic_pointer_cast<DecoderChain>(entry.second)) {
      chain->finishDecoding(events);
      continue;
    }
    auto builder = m_BuilderForSource.find(entry.first);
    if (builder != m_BuilderForSource.end() && builder->second) builder->second->finishDecoding(entry.second, events);
  }
}

void ZelkorDecodersLayer::finish() {
  std::string statisticsPath;
  // Without a statistics path, which start sets only for a non-empty output file, no statistics
  // are exported.
  if (!getStringProperty(ZelkorProperty::StatisticsFile, statisticsPath)) return;
  for (auto& entry : m_BuilderForSource) {
    if (!entry.second) continue;
    auto decoder = m_Decoders.find(entry.first);
    if (decoder == m_Decoders.end() || !decoder->second) continue;
    entry.second->exportStatistics(statisticsPath, decoder->second);
  }
}

}  // namespace zelkor
