#pragma once
#include <memory>

#include "pipeline/IZelkor.h"
#include "pipeline/PrintVisitors.h"
#include "pipeline/PropertiesHolder.h"

namespace zelkor {

// The innermost stage: owns the property store and the source table and gives every operation a default answer.
class Zelkor : public IZelkor {
 public:
  explicit Zelkor(std::shared_ptr<vexaov::PropertiesHolder> properties);
  virtual ~Zelkor() = default;

  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, int& status) override;
  int initialize() override;
  std::uint32_t unformat(ByteVector bytes, std::uint32_t length, PieceList& pieces) override;
  int parseRaw(std::uint8_t atbId, ByteVector bytes, bool bigEndian) override;
  int parse(std::uint8_t atbId, ByteVector bytes, bool bigEndian, MessageList& messages) override;
  bool isParsedSource(std::uint8_t atbId, std::string configurationPath) override;
  bool decode(MessageList& messages, std::uint8_t atbId, EventList& events, std::string name) override;
  bool decode(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::string name) override;
  bool exportCustom(EventList& events, std::string format, std::uint32_t mode, std::ostream& out,
                    SourceInfo info) override;
  void exportEvents(EventList& events, std::string format, std::ostream& out) override;
  void processEvents(std::shared_ptr<vexaov::TraceEvent> event) override;
  bool processesEvents() override;
  void start() override;
  SourceInfo getSourceInfo(std::uint32_t sourceId, int& status) override;
  void finish() override;
  void setUIntProperty(std::uint32_t id, std::uint64_t value) override;
  void setBoolProperty(std::uint32_t id, bool value) override;
  void setPointerProperty(std::uint32_t id, std::uint64_t value) override;
  void setStringProperty(std::uint32_t id, std::string value) override;
  bool getUIntProperty(std::uint32_t id, std::uint64_t& value) override;
  bool getBoolProperty(std::uint32_t id, bool& value) override;
  bool getPointerProperty(std::uint32_t id, std::uint64_t* value) override;
  bool getStringProperty(std::uint32_t id, std::string& value) override;
  void endOfInput(EventList&) override {}
  void flushRows() override {}  // rows are written before exportEvents returns

 private:
  SourceInfoMap m_SourceInfoMap;
  std::shared_ptr<vexaov::PropertiesHolder> m_Properties;
  bool m_HeaderPending = true;
  std::string m_Rows;  // text of the batch being written
  SourceNames m_SourceNames;  // source names of the rows, kept from batch to batch
};

// The statistics file of an output path: its folder joined with its stem + ".gems".
std::string statisticsPathFor(const std::string& outputPath);
// Row separator of an output format: "," for csv (any case), else a tab.
std::string separatorForFormat(const std::string& format);
// True for "txt" and "csv" in any case.
bool isRowFormat(const std::string& format);

}  // namespace zelkor
