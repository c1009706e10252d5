#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysisdata/IdIndex.h"
#include "analysisdata/TraceConfiguration.h"

namespace vexaov {

// A trace generator (core, NoC probe, STM channel). Types used: 0 Nexus, 1 ETMv4, 3 NoC, 5 STM, 11 the default.
class TraceSource {
 public:
  virtual int getId() const = 0;
  virtual const std::string& getName() const = 0;
  virtual int getType() const = 0;
  virtual ~TraceSource() = default;
};

class TraceSoftwareContext {
 public:
  virtual int getId() const = 0;
  virtual const std::string& getName() const = 0;
  virtual int getType() const = 0;
  virtual int getSecondValue() const = 0;
  virtual ~TraceSoftwareContext() = default;
};

class TraceHardwareContext {
 public:
  virtual int getId() const = 0;
  virtual const std::string& getName() const = 0;
  virtual int getType() const = 0;
  virtual ~TraceHardwareContext() = default;
};

class TraceSourceImpl : public TraceSource {
 public:
  TraceSourceImpl(int id, const std::string& name, int type) : m_Id(id), m_Name(name), m_Type(type) {}
  int getId() const override { return m_Id; }
  const std::string& getName() const override { return m_Name; }
  int getType() const override { return m_Type; }

 private:
  int m_Id;
  std::string m_Name;
  int m_Type;
};

class TraceSoftwareContextImpl : public TraceSoftwareContext {
 public:
  TraceSoftwareContextImpl(int id, const std::string& name, int type, int secondValue)
      : m_Id(id), m_Name(name), m_Type(type), m_SecondValue(secondValue) {}
  int getId() const override { return m_Id; }
  const std::string& getName() const override { return m_Name; }
  int getType() const override { return m_Type; }
  int getSecondValue() const override { return m_SecondValue; }

 private:
  int m_Id;
  std::string m_Name;
  int m_Type;
  int m_SecondValue;
};

class TraceHardwareContextImpl : public TraceHardwareContext {
 public:
  TraceHardwareContextImpl(int id, const std::string& name, int type) : m_Id(id), m_Name(name), m_Type(type) {}
  int getId() const override { return m_Id; }
  const std::string& getName() const override { return m_Name; }
  int getType() const override { return m_Type; }

 private:
  int m_Id;
  std::string m_Name;
  int m_Type;
};

// The registry of one decoder's world: configurations, sources and contexts by id. Ids are compared unsigned;
// id -1 holds a default entry in every registry from construction on. A registered entry is never replaced.
class TraceDataSet {
 public:
  virtual int getId() const = 0;
  // Throw vexaov::Exception for an empty pointer and for an id already present (except -1, which is ignored).
  virtual void addTraceConfiguration(std::shared_ptr<TraceConfiguration> configuration) = 0;
  // Throws for an empty pointer; an id already present is ignored.
  virtual void addTraceSource(std::shared_ptr<TraceSource> source) = 0;
  virtual void addSoftwareContext(std::shared_ptr<TraceSoftwareContext> context) = 0;
  virtual void addHardwareContext(std::shared_ptr<TraceHardwareContext> context) = 0;
  // Lookups: the registered object or an empty pointer; they never throw.
  virtual std::shared_ptr<TraceConfiguration> getTraceConfiguration(std::uint32_t id) const = 0;
  virtual std::shared_ptr<TraceSource> getTraceSource(std::uint32_t id) const = 0;
  virtual std::shared_ptr<TraceSoftwareContext> getSoftwareContext(std::uint32_t id) const = 0;
  virtual std::shared_ptr<TraceHardwareContext> getHardwareContext(std::uint32_t id) const = 0;
  // Appends the image file names of every configuration, in ascending id order.
  virtual void getSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const = 0;
  // Lookups for callers that ask once per event (rows, processors): the registered object without taking a
  // reference, or nullptr; valid while the data set lives. These defaults go through the lookups above, which is
  // right for a data set that keeps what it answers; TraceDataSetImpl answers in constant time.
  virtual const TraceConfiguration* findTraceConfiguration(std::uint32_t id) const {
    return getTraceConfiguration(id).get();
  }
  virtual const TraceSource* findTraceSource(std::uint32_t id) const { return getTraceSource(id).get(); }
  virtual const TraceSoftwareContext* findSoftwareContext(std::uint32_t id) const {
    return getSoftwareContext(id).get();
  }
  virtual const TraceHardwareContext* findHardwareContext(std::uint32_t id) const {
    return getHardwareContext(id).get();
  }
  virtual ~TraceDataSet() = default;
};

class TraceDataSetImpl : public TraceDataSet {
 public:
  using ConfigurationMap = std::map<std::uint32_t, std::shared_ptr<TraceConfiguration>>;
  using SourceMap = std::map<std::uint32_t, std::shared_ptr<TraceSource>>;
  using SoftwareContextMap = std::map<std::uint32_t, std::shared_ptr<TraceSoftwareContext>>;
  using HardwareContextMap = std::map<std::uint32_t, std::shared_ptr<TraceHardwareContext>>;

  // Registers the default source "Unknown" (type 11), configuration "default" and the two default contexts.
  explicit TraceDataSetImpl(int id);

  int getId() const override { return m_Id; }
  void addTraceConfiguration(std::shared_ptr<TraceConfiguration> configuration) override;
  void addTraceSource(std::shared_ptr<TraceSource> source) override;
  void addSoftwareContext(std::shared_ptr<TraceSoftwareContext> context) override;
  void addHardwareContext(std::shared_ptr<TraceHardwareContext> context) override;
  std::shared_ptr<TraceConfiguration> getTraceConfiguration(std::uint32_t id) const override;
  std::shared_ptr<TraceSource> getTraceSource(std::uint32_t id) const override;
  std::shared_ptr<TraceSoftwareContext> getSoftwareContext(std::uint32_t id) const override;
  std::shared_ptr<TraceHardwareContext> getHardwareContext(std::uint32_t id) const override;
  void getSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const override;
  // Constant time, never throw. They answer from the entries registered through the add operations (and, for an
  // id those never registered, from the maps below), whatever a derived class's shared-pointer lookups do.
  const TraceConfiguration* findTraceConfiguration(std::uint32_t id) const override;
  const TraceSource* findTraceSource(std::uint32_t id) const override;
  const TraceSoftwareContext* findSoftwareContext(std::uint32_t id) const override;
  const TraceHardwareContext* findHardwareContext(std::uint32_t id) const override;

  // The registries in id order. Entries belong in them through the add operations, which also index them; a caller
  // that changes a map directly does so while no rows are being formatted.
  ConfigurationMap& getTraceConfigurations() { return m_Configurations; }
  SourceMap& getTraceSources() { return m_Sources; }
  SoftwareContextMap& getSoftwareContexts() { return m_SoftwareContexts; }
  HardwareContextMap& getHardwareContexts() { return m_HardwareContexts; }

 private:
  int m_Id;
  ConfigurationMap m_Configurations;
  SourceMap m_Sources;
  SoftwareContextMap m_SoftwareContexts;
  HardwareContextMap m_HardwareContexts;
  // Guards the maps while the add operations change them and the lookups ask them for an id the indexes lack.
  mutable std::mutex m_MapLock;
  IdIndex<TraceConfiguration> m_ConfigurationIndex;
  IdIndex<TraceSource> m_SourceIndex;
  IdIndex<TraceSoftwareContext> m_SoftwareContextIndex;
  IdIndex<TraceHardwareContext> m_HardwareContextIndex;
};

}  // namespace vexaov
