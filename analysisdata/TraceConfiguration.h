#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/icl/interval_map.hpp>

#include "analysisdata/SymbolServicesInterface.h"

namespace vexaov {

// Key of an executable: (source id, software context id), both compared unsigned. Context id 0xFFFFFFFF stands
// for every context of the source.
using ExecKey = std::pair<std::uint32_t, std::uint32_t>;
constexpr std::uint32_t kAnyContext = 0xFFFFFFFFu;

using ExecutablePtr = std::shared_ptr<ov_sym_service::Executable>;
using ExecutableMap = std::map<ExecKey, ExecutablePtr>;

// A 16-byte record of the address map, ordered by its first word alone.
struct AddressEntry {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool operator<(const AddressEntry& other) const { return first < other.first; }
};
using AddressEntrySet = std::set<AddressEntry>;
using AddressMap = std::map<ExecKey, AddressEntrySet>;

// The executables of a group of trace sources, keyed by source id and software context id.
class TraceConfiguration {
 public:
  virtual ~TraceConfiguration() = default;
  virtual int getId() const = 0;
  // Registers the executable under the key; an entry that already holds an executable is kept.
  virtual void addExec(const ExecKey& key, ExecutablePtr executable) = 0;
  // Inserts every entry whose key is not yet present.
  virtual void addExecs(const ExecutableMap& executables) = 0;
  // The executable for the key (or for the source with any context); empty when none.
  virtual ExecutablePtr getExec(const ExecKey& key, std::uint64_t address) const = 0;
  // getExec without taking a reference (callers that ask per event, on several threads): valid while the
  // configuration lives. The default goes through getExec, right for a configuration that keeps what it answers.
  virtual const ov_sym_service::Executable* findExec(const ExecKey& key, std::uint64_t address) const {
    return getExec(key, address).get();
  }
  virtual std::vector<ExecutablePtr> getExecs() const = 0;
  virtual int getIntValue() const = 0;
  virtual const AddressMap& getAddressMap() const = 0;
  virtual const std::string& getName() const = 0;
  // getSourceFiles with kind 11.
  virtual void getAllSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const = 0;
  // Appends the image file names of the entries whose source id is `kind` or 11.
  virtual void getSourceFiles(int kind, std::vector<std::string>& out, const bool& stripDirectory) const = 0;
  virtual void addAddressEntries(ExecKey key, const AddressEntrySet& entries) = 0;
};

class TraceConfigurationImpl : public TraceConfiguration {
 public:
  explicit TraceConfigurationImpl(int id);
  TraceConfigurationImpl(int id, const ExecutableMap& executables, int intValue, const AddressMap& addressMap);

  int getId() const override { return m_Id; }
  void addExec(const ExecKey& key, ExecutablePtr executable) override;
  void addExecs(const ExecutableMap& executables) override;
  ExecutablePtr getExec(const ExecKey& key, std::uint64_t address) const override;
  const ov_sym_service::Executable* findExec(const ExecKey& key, std::uint64_t address) const override;
  std::vector<ExecutablePtr> getExecs() const override;
  int getIntValue() const override { return m_IntValue; }
  const AddressMap& getAddressMap() const override { return m_AddressMap; }
  const std::string& getName() const override { return m_Name; }
  void getAllSourceFiles(std::vector<std::string>& out, const bool& stripDirectory) const override;
  void getSourceFiles(int kind, std::vector<std::string>& out, const bool& stripDirectory) const override;
  void addAddressEntries(ExecKey key, const AddressEntrySet& entries) override;

 protected:
  const ExecutableMap& executables() const { return m_Executables; }

 private:
  std::int32_t m_Id;
  ExecutableMap m_Executables;
  std::int32_t m_IntValue = 0;
  AddressMap m_AddressMap;
  std::string m_Name = "default";
};

// Configuration of U-Boot traces: a non-zero address selects the executable whose code covers it, so that the
// boot loader is found both before and after it relocates itself. The address ranges are taken from the
// executables given at construction; executables added later are found by key only.
class UbootTraceConfiguration : public TraceConfigurationImpl {
 public:
  UbootTraceConfiguration(int id, const ExecutableMap& executables, int intValue, const AddressMap& addressMap);

  // Address 0: by key. Otherwise the first executable whose code covers the address.
  ExecutablePtr getExec(const ExecKey& key, std::uint64_t address) const override;
  const ov_sym_service::Executable* findExec(const ExecKey& key, std::uint64_t address) const override {
    return getExec(key, address).get();
  }
  // The executables of every address range in address order, one per range they cover.
  std::vector<ExecutablePtr> getExecs() const override;

 private:
  // Executables covering a range, identified by their rank: the position of their first key in the executable
  // map. Ordering by rank keeps the choice among overlapping images the same from run to run.
  using RankSet = std::set<std::size_t>;
  boost::icl::interval_map<std::uint64_t, RankSet> m_Ranges;
  std::vector<ExecutablePtr> m_RankedExecs;
};

// Base of the processors' per-context state.
class SoftwareContext {
 public:
  explicit SoftwareContext(std::int32_t id) : m_Id(id) {}
  virtual ~SoftwareContext() = default;

  std::uint64_t m_ActiveSince = 0;
  std::uint64_t m_LeftAt = 0;
  std::uint64_t m_InactiveTime = 0;
  std::int32_t m_Id;
};

}  // namespace vexaov
