#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/SourceInfo.h"

namespace vexaov {
class Plugin;
class TraceEvent;
class NexusMessage;
class PropertiesHolder;
}  // namespace vexaov

namespace zelkor {

using ByteVector = std::vector<std::uint8_t>;
using EventList = std::vector<std::shared_ptr<vexaov::TraceEvent>>;
using MessageList = std::vector<std::shared_ptr<vexaov::NexusMessage>>;
// Unformatter output in stream order: (ATB ID, payload bytes).
using PieceList = std::vector<std::pair<std::uint8_t, ByteVector>>;

// One stage of the decoder pipeline. Stages are stacked; each layer forwards what it does not handle to the next
// inner stage, and the program talks only to the outermost one.
class IZelkor {
 public:
  virtual std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, int& status) = 0;
  virtual int initialize() = 0;
  virtual std::uint32_t unformat(ByteVector bytes, std::uint32_t length, PieceList& pieces) = 0;
  virtual int parseRaw(std::uint8_t atbId, ByteVector bytes, bool bigEndian) = 0;
  virtual int parse(std::uint8_t atbId, ByteVector bytes, bool bigEndian, MessageList& messages) = 0;
  virtual bool isParsedSource(std::uint8_t atbId, std::string configurationPath) = 0;
  virtual bool decode(MessageList& messages, std::uint8_t atbId, EventList& events, std::string name) = 0;
  virtual bool decode(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::string name) = 0;
  virtual bool exportCustom(EventList& events, std::string format, std::uint32_t mode, std::ostream& out,
                            SourceInfo info) = 0;
  virtual void exportEvents(EventList& events, std::string format, std::ostream& out) = 0;
  virtual void processEvents(std::shared_ptr<vexaov::TraceEvent> event) = 0;
  // Whether processEvents does anything with an event. A stage that answers false lets its caller skip handing it
  // the events one by one (a copied pointer and a call per stage each). True is always a safe answer: a stage that
  // overrides processEvents keeps it.
  virtual bool processesEvents() { return true; }
  virtual void start() = 0;
  virtual SourceInfo getSourceInfo(std::uint32_t sourceId, int& status) = 0;
  virtual void finish() = 0;
  virtual void setUIntProperty(std::uint32_t id, std::uint64_t value) = 0;
  virtual void setBoolProperty(std::uint32_t id, bool value) = 0;
  virtual void setPointerProperty(std::uint32_t id, std::uint64_t value) = 0;
  virtual void setStringProperty(std::uint32_t id, std::string value) = 0;
  virtual bool getUIntProperty(std::uint32_t id, std::uint64_t& value) = 0;
  virtual bool getBoolProperty(std::uint32_t id, bool& value) = 0;
  virtual bool getPointerProperty(std::uint32_t id, std::uint64_t* value) = 0;
  virtual bool getStringProperty(std::uint32_t id, std::string& value) = 0;
  // End of all input: decoders turn what they still hold (pending text, queued errors) into events.
  virtual void endOfInput(EventList& events) = 0;
  // Writes every row of earlier exportEvents calls that is still being formatted: an output layer may return from
  // exportEvents while workers format its batch, so that decoding goes on meanwhile. The rows are all written, in
  // order, to the streams they were meant for when this returns; the program calls it before it closes them.
  virtual void flushRows() = 0;

 protected:
  ~IZelkor() = default;
};

// Forwards every operation to the inner stage; layers derive from it and override what they handle.
class ZelkorDecorator : public IZelkor {
 public:
  explicit ZelkorDecorator(std::shared_ptr<IZelkor> inner) : m_Inner(std::move(inner)) {}
  virtual ~ZelkorDecorator() = default;

  std::shared_ptr<vexaov::Plugin> createDecoder(std::uint32_t sourceId, int& status) override {
    return m_Inner->createDecoder(sourceId, status);
  }
  int initialize() override { return m_Inner->initialize(); }
  std::uint32_t unformat(ByteVector bytes, std::uint32_t length, PieceList& pieces) override {
    return m_Inner->unformat(std::move(bytes), length, pieces);
  }
  int parseRaw(std::uint8_t atbId, ByteVector bytes, bool bigEndian) override {
    return m_Inner->parseRaw(atbId, std::move(bytes), bigEndian);
  }
  int parse(std::uint8_t atbId, ByteVector bytes, bool bigEndian, MessageList& messages) override {
    return m_Inner->parse(atbId, std::move(bytes), bigEndian, messages);
  }
  bool isParsedSource(std::uint8_t atbId, std::string configurationPath) override {
    return m_Inner->isParsedSource(atbId, std::move(configurationPath));
  }
  bool decode(MessageList& messages, std::uint8_t atbId, EventList& events, std::string name) override {
    return m_Inner->decode(messages, atbId, events, std::move(name));
  }
  bool decode(ByteVector& bytes, std::uint8_t atbId, EventList& events, std::string name) override {
    return m_Inner->decode(bytes, atbId, events, std::move(name));
  }
  bool exportCustom(EventList& events, std::string format, std::uint32_t mode, std::ostream& out,
                    SourceInfo info) override {
    return m_Inner->exportCustom(events, std::move(format), mode, out, std::move(info));
  }
  void exportEvents(EventList& events, std::string format, std::ostream& out) override {
    m_Inner->exportEvents(events, std::move(format), out);
  }
  void processEvents(std::shared_ptr<vexaov::TraceEvent> event) override { m_Inner->processEvents(std::move(event)); }
  // A layer that overrides processEvents answers true (or what its own handling needs) here too.
  bool processesEvents() override { return m_Inner->processesEvents(); }
  void start() override { m_Inner->start(); }
  SourceInfo getSourceInfo(std::uint32_t sourceId, int& status) override {
    return m_Inner->getSourceInfo(sourceId, status);
  }
  void finish() override { m_Inner->finish(); }
  void setUIntProperty(std::uint32_t id, std::uint64_t value) override { m_Inner->setUIntProperty(id, value); }
  void setBoolProperty(std::uint32_t id, bool value) override { m_Inner->setBoolProperty(id, value); }
  void setPointerProperty(std::uint32_t id, std::uint64_t value) override { m_Inner->setPointerProperty(id, value); }
  void setStringProperty(std::uint32_t id, std::string value) override {
    m_Inner->setStringProperty(id, std::move(value));
  }
  bool getUIntProperty(std::uint32_t id, std::uint64_t& value) override { return m_Inner->getUIntProperty(id, value); }
  bool getBoolProperty(std::uint32_t id, bool& value) override { return m_Inner->getBoolProperty(id, value); }
  bool getPointerProperty(std::uint32_t id, std::uint64_t* value) override {
    return m_Inner->getPointerProperty(id, value);
  }
  bool getStringProperty(std::uint32_t id, std::string& value) override {
    return m_Inner->getStringProperty(id, value);
  }
  void endOfInput(EventList& events) override { m_Inner->endOfInput(events); }
  void flushRows() override { m_Inner->flushRows(); }

 protected:
  IZelkor& inner() { return *m_Inner; }

 private:
  std::shared_ptr<IZelkor> m_Inner;
};

}  // namespace zelkor
