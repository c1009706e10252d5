/*
 * The base stage of the pipeline. Most operations answer with an unsupported status or false,
 * which outer layers override. start() fills in property defaults, normalises paths and loads the
 * source table. getSourceInfo has real data only after start has run with a ConfigurationFile
 * property set. exportEvents writes rows on the calling thread, and every property accessor
 * forwards to the shared PropertiesHolder.
 */
#include "pipeline/Zelkor.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/path.hpp>

#include <typeinfo>

#include "common/ConfigLoader.h"
#include "common/PathHelpers.h"
#include "pipeline/PrintVisitors.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {

Zelkor::Zelkor(std::shared_ptr<vexaov::PropertiesHolder> properties) : m_Properties(std::move(properties)) {}

std::shared_ptr<vexaov::Plugin> Zelkor::createDecoder(std::uint32_t, int& status) {
  status = StatusUnknownDecoder;
  return nullptr;
}

int Zelkor::initialize() { return StatusUnknownUnformatter; }

std::uint32_t Zelkor::unformat(ByteVector, std::uint32_t, PieceList&) { return 0x10000000u; }

int Zelkor::parseRaw(std::uint8_t, ByteVector, bool) { return StatusUnknownParser; }

int Zelkor::parse(std::uint8_t, ByteVector, bool, MessageList&) { return StatusUnknownParser; }

bool Zelkor::isParsedSource(std::uint8_t, std::string) { return false; }

bool Zelkor::decode(MessageList&, std::uint8_t, EventList&, std::string) { return false; }

bool Zelkor::decode(ByteVector&, std::uint8_t, EventList&, std::string) { return false; }

bool Zelkor::exportCustom(EventList&, std::string, std::uint32_t, std::ostream&, SourceInfo) { return false; }

std::string separatorForFormat(const std::string& format) { return boost::iequals(format, "csv") ? "," : "\t"; }

bool isRowFormat(const std::string& format) {
  return boost::iequals(format, "txt") || boost::iequals(format, "csv");
}

// Single-threaded row writing, used by pipelines without the output layer.
void Zelkor::exportEvents(EventList& events, std::string format, std::ostream& out) {
  const std::string separator = separatorForFormat(format);
  if (!isRowFormat(format)) {
    // An unknown format writes this marker line instead of rows and leaves NextEventIndex
    // unchanged.
    out << "Unknown output format!" << separator << '\n';
    return;
  }
  std::uint64_t index = 0;
  // Numbering continues from NextEventIndex, which start resets to 1; when the property is absent
  // the index stays 0.
  m_Properties->getUInt(ZelkorProperty::NextEventIndex, index);
  // The header is printed once per object, before the first batch in a row format, with that
  // batch's first index.
  if (m_HeaderPending) {
    m_HeaderPending = false;
    BasicPrintVisitor(out, separator, index).printHeader();
  }
  // The rows of the batch are built in one text (kept from batch to batch) and written at once.
  m_Rows.clear();
  // The index returned is stored back below, so the next batch continues the numbering where this
  // one stopped.
  index = appendEventRows(RowStyle::Basic, events.data(), events.data() + events.size(), separator, index,
                          RowNumbering::PerRow, m_Rows, &m_SourceNames);
  out.write(m_Rows.data(), static_cast<std::streamsize>(m_Rows.size()));
  m_Properties->setUInt(ZelkorProperty::NextEventIndex, index);
}

void Zelkor::processEvents(std::shared_ptr<vexaov::TraceEvent>) {}

// The core drops every event; a stage derived from it may not.
bool Zelkor::processesEvents() { return typeid(*this) != typeid(Zelkor); }

std::string statisticsPathFor(const std::string& outputPath) {
  const boost::filesystem::path path(outputPath);
  // For example "out/run.csv" gives "out/run.gems", "run.csv" gives "run.gems", and "out/a.b.txt"
  // gives "out/a.b.gems".
  const std::string name = path.stem().string() + ".gems";
  if (!path.has_parent_path()) return name;
  return (path.parent_path() / name).string();
}

void Zelkor::start() {
  std::uint64_t unsignedValue = 0;
  // Defaults are written only when a property is absent. NextEventIndex, however, is reset on
  // every start.
  if (!m_Properties->getUInt(ZelkorProperty::ChunkSize, unsignedValue)) m_Properties->setUInt(ZelkorProperty::ChunkSize, 128);
  if (!m_Properties->getUInt(ZelkorProperty::ProcessorParameter, unsignedValue))
    m_Properties->setUInt(ZelkorProperty::ProcessorParameter, 0);
  m_Properties->setUInt(ZelkorProperty::NextEventIndex, 1);

  std::string text;
  // Each path is stored back in the form returned by shortenLongPath.
  if (m_Properties->getString(ZelkorProperty::InputFile, text))
    m_Properties->setString(ZelkorProperty::InputFile, vexaov::shortenLongPath(text, false));
  if (m_Properties->getString(ZelkorProperty::OutputFile, text))
    m_Properties->setString(ZelkorProperty::OutputFile, vexaov::shortenLongPath(text, false));

  std::string format;
  m_Properties->getString(ZelkorProperty::OutputFormat, format);
  // Output stays enabled unless the format is "none" in any case; an absent format leaves the text
  // empty and so keeps output on.
  m_Properties->setBool(ZelkorProperty::OutputEnabled, !boost::iequals(format, "none"));

  if (m_Properties->getString(ZelkorProperty::ConfigurationFile, text)) {
    const std::string path = vexaov::shortenLongPath(text, false);
    m_Properties->setString(ZelkorProperty::ConfigurationFile, path);
    // The source table is replaced only when a configuration file is set; otherwise it keeps its
    // earlier contents, which are empty at first.
    m_SourceInfoMap = loadSourceInfoMap(path);
    m_Properties->setString(ZelkorProperty::SocName, vexaov::loadSoCName(path));
  }

  std::string output;
  // StatisticsFile is set only for a non-empty output name, and ZelkorDecodersLayer::finish
  // exports nothing without it.
  if (m_Properties->getString(ZelkorProperty::OutputFile, output) && !output.empty())
    m_Properties->setString(ZelkorProperty::StatisticsFile, statisticsPathFor(output));
}

SourceInfo Zelkor::getSourceInfo(std::uint32_t sourceId, int& status) {
  auto it = m_SourceInfoMap.find(sourceId);
  SourceInfo info = it == m_SourceInfoMap.end() ? SourceInfo() : it->second;
  // A missing source, a source with no ids, or one whose first id is 0 gives StatusUnknownDecoder.
  // The info is still returned, as a default-constructed SourceInfo for a missing source.
  status = (info.decoderIds.empty() || info.decoderIds.front() == 0) ? StatusUnknownDecoder : StatusOk;
  return info;
}

void Zelkor::finish() {}

void Zelkor::setUIntProperty(std::uint32_t id, std::uint64_t value) { m_Properties->setUInt(id, value); }
void Zelkor::setBoolProperty(std::uint32_t id, bool value) { m_Properties->setBool(id, value); }
void Zelkor::setPointerProperty(std::uint32_t id, std::uint64_t value) { m_Properties->setPointer(id, value); }
void Zelkor::setStringProperty(std::uint32_t id, std::string value) { m_Properties->setString(id, value); }
bool Zelkor::getUIntProperty(std::uint32_t id, std::uint64_t& value) { return m_Properties->getUInt(id, value); }
bool Zelkor::getBoolProperty(std::uint32_t id, bool& value) { return m_Properties->getBool(id, value); }
bool Zelkor::getPointerProperty(std::uint32_t id, std::uint64_t* value) { return m_Properties->getPointer(id, value); }
bool Zelkor::getStringProperty(std::uint32_t id, std::string& value) { return m_Properties->getString(id, value); }

}  // namespace zelkor
