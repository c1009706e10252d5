#pragma once
// Trace event model: what every decoder produces and every processor and row printer reads.
//
// API in brief
// - Events are created only by the create* factory functions below and held as std::shared_ptr to their
//   interface class. Every factory takes the same seven leading arguments: data set (may be empty),
//   configuration id, source id, software context id, hardware context id (-1: the default entry of each
//   registry), timestamp word (bits 0-55 value, bits 56-63 tag, all ones: none) and index.
// - An event's configuration, source and contexts are ids resolved through its data set (TraceDataSet.h) on each
//   access; the event holds the data set, the data set never refers to events.
// - The concrete kind is found by the kind mask (an event is of class X when mask & mask(X) == mask(X)) or by a
//   TraceEventVisitor handed to accept(). TQPU and STM events: TQPUEvents.h and STMEvents.h.
// - toString() is the row description (appendDescription() writes it into a caller's text); getLeftHandKey()/
//   getRightHandKey() the key columns.
// - The factories take event storage from a pool (EventPool.h): making and dropping events costs no heap call each.
// - Program events look their instructions up in the symbol services on first use (getExecHistInstInfo,
//   getSrcInstInfo, getTargInstInfo) and keep them; one event is used by one thread at a time.
// - No operation takes a lock.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysisdata/AsmInstructionInfo.h"
#include "analysisdata/ExecHistory.h"
#include "analysisdata/TraceConfiguration.h"
#include "analysisdata/TraceDataSet.h"

namespace vexaov {

class AnalysisData;
class TraceData;
class TraceEvent;
class SearchOperand;
class InfoEvent;
class ErrorEvent;
class CustomEvent;
class SignalEvent;
class ContextEvent;
class SoftwareContextEvent;
class HardwareContextEvent;
class AsmDataValueEvent;
class AsmDataAddressEvent;
class AsmDataTraceEvent;
class AsmDataReadEvent;
class AsmDataWriteEvent;
class AsmCOFProgramTraceEvent;
class AsmInterruptEvent;
class AsmBranchEvent;
class AsmFunctionReturnEvent;
class AsmFunctionCallEvent;
class AsmLinearProgramTraceEvent;
class STMTraceEventVisitor;

// Kind mask bits, one per interface class; an event's mask ORs the bits of every class on its path.
namespace EventKind {
constexpr std::uint64_t Custom = 0x1;
constexpr std::uint64_t Info = 0x2;
constexpr std::uint64_t Signal = 0x4;
constexpr std::uint64_t Error = 0x10;
constexpr std::uint64_t ProgramTrace = 0x20;
constexpr std::uint64_t AsmProgramTrace = 0x40;
constexpr std::uint64_t AsmLinear = 0x80;
constexpr std::uint64_t AsmCOF = 0x100;
constexpr std::uint64_t AsmBranch = 0x200;
constexpr std::uint64_t AsmFunctionReturn = 0x400;
constexpr std::uint64_t AsmFunctionCall = 0x800;
constexpr std::uint64_t AsmInterrupt = 0x1000;
constexpr std::uint64_t Context = 0x2000;
constexpr std::uint64_t HardwareContext = 0x4000;
constexpr std::uint64_t SoftwareContext = 0x8000;
constexpr std::uint64_t DataTrace = 0x10000;
constexpr std::uint64_t AsmDataTrace = 0x20000;
constexpr std::uint64_t AsmDataRead = 0x40000;
constexpr std::uint64_t AsmDataWrite = 0x80000;
}  // namespace EventKind

// True when an event with `mask` belongs to the class whose mask is `classMask`.
constexpr bool isKindOf(std::uint64_t mask, std::uint64_t classMask) { return (mask & classMask) == classMask; }

// ---------------------------------------------------------------------------------------------------------------
// Visitors

class AnalysisDataVisitor {
 public:
  AnalysisDataVisitor() = default;
  AnalysisDataVisitor(const AnalysisDataVisitor&) = delete;
  AnalysisDataVisitor& operator=(const AnalysisDataVisitor&) = delete;
  virtual void visit(AnalysisData& data) = 0;
  // Called by accept(AnalysisDataVisitor&) of every event.
  virtual void visit(TraceData& data) = 0;
  virtual ~AnalysisDataVisitor() = default;
};

// One overload per event class; accept() calls the overload of the event's own interface class only. The family
// overloads (ContextEvent, AsmDataTraceEvent, AsmCOFProgramTraceEvent) are never called by an event: a visitor
// that wants one treatment for a family forwards the concrete overloads to them.
class TraceEventVisitor : public AnalysisDataVisitor {
 public:
  void visit(AnalysisData&) override {}
  void visit(TraceData&) override {}
  virtual void visit(InfoEvent& event) = 0;
  virtual void visit(ErrorEvent& event) = 0;
  virtual void visit(CustomEvent& event) = 0;
  virtual void visit(SignalEvent& event) = 0;
  virtual void visit(SoftwareContextEvent& event) = 0;
  virtual void visit(HardwareContextEvent& event) = 0;
  virtual void visit(ContextEvent& event) = 0;
  virtual void visit(AsmDataValueEvent& event) = 0;
  virtual void visit(AsmDataAddressEvent& event) = 0;
  virtual void visit(AsmDataWriteEvent& event) = 0;
  virtual void visit(AsmDataReadEvent& event) = 0;
  virtual void visit(AsmDataTraceEvent& event) = 0;
  virtual void visit(AsmInterruptEvent& event) = 0;
  virtual void visit(AsmBranchEvent& event) = 0;
  virtual void visit(AsmFunctionReturnEvent& event) = 0;
  virtual void visit(AsmFunctionCallEvent& event) = 0;
  virtual void visit(AsmLinearProgramTraceEvent& event) = 0;
  virtual void visit(AsmCOFProgramTraceEvent& event) = 0;
  // An event whose class has no overload of its own.
  virtual void visit(TraceEvent& event) = 0;
  // This visitor as an STM event visitor, or nullptr: how STM events find their own overloads without a dynamic
  // cast or a call per event.
  STMTraceEventVisitor* asSTMVisitor() const { return m_STMVisitor; }

 protected:
  // Set by the STM event visitor's constructor to itself.
  STMTraceEventVisitor* m_STMVisitor = nullptr;
};

// Base of the row printers.
class ProgramTraceEventVisitor : public TraceEventVisitor {};

// ---------------------------------------------------------------------------------------------------------------
// Search operands: an event fills one with its description (kind 0), type name (1), source name (2) or index (3).

class SearchOperand {
 public:
  enum Kind : int { Description = 0, TypeName = 1, SourceName = 2, Index = 3 };
  explicit SearchOperand(int kind) : m_Kind(kind) {}
  virtual ~SearchOperand() = default;
  int getKind() const { return m_Kind; }

 private:
  int m_Kind;
};

class StringSearchOperand : public SearchOperand {
 public:
  explicit StringSearchOperand(int kind, std::string value = std::string())
      : SearchOperand(kind), m_Value(std::move(value)) {}
  const std::string& getValue() const { return m_Value; }
  void setValue(const std::string& value) { m_Value = value; }

 private:
  std::string m_Value;
};

template <typename T>
class NumericSearchOperand : public SearchOperand {
 public:
  explicit NumericSearchOperand(int kind, T value = T()) : SearchOperand(kind), m_Value(value) {}
  T getValue() const { return m_Value; }
  void setValue(T value) { m_Value = value; }

 private:
  T m_Value;
};

// ---------------------------------------------------------------------------------------------------------------
// Interface tree

class AnalysisData {
 public:
  AnalysisData() = default;
  AnalysisData(const AnalysisData&) = delete;
  AnalysisData& operator=(const AnalysisData&) = delete;
  virtual void accept(AnalysisDataVisitor& visitor) = 0;
  virtual bool fillSearchOperand(std::shared_ptr<SearchOperand>) { return false; }
  virtual ~AnalysisData() = default;
};

class TraceData : public AnalysisData {
 public:
  // Calls visitor.visit(TraceData&) with this object.
  void accept(AnalysisDataVisitor& visitor) override;
};

class TraceEvent : public TraceData {
 public:
  using TraceData::accept;
  // Fills a StringSearchOperand (kinds 0-2) or a NumericSearchOperand<uint64_t> (kind 3); false for any other
  // kind, an operand of the wrong class, or a source name the data set cannot give.
  bool fillSearchOperand(std::shared_ptr<SearchOperand> operand) override;

  virtual std::shared_ptr<TraceDataSet> getTraceDataSet() const = 0;
  virtual std::shared_ptr<TraceConfiguration> getTraceConfiguration() const = 0;
  virtual int getTraceConfigurationId() const = 0;
  virtual std::shared_ptr<TraceSource> getTraceSource() const = 0;
  virtual int getTraceSourceId() const = 0;
  virtual std::shared_ptr<TraceSoftwareContext> getSoftwareContext() const = 0;
  virtual int getSoftwareContextId() const = 0;
  virtual std::shared_ptr<TraceHardwareContext> getHardwareContext() const = 0;
  virtual int getHardwareContextId() const = 0;
  virtual const std::uint64_t& getTimestamp() const = 0;
  virtual std::uint64_t getIndex() const = 0;
  // The row description; never throws.
  virtual std::string toString() = 0;
  // Appends the description to `out`: the text of toString without a string of its own. The event model's own
  // events answer this directly; the default appends toString.
  virtual void appendDescription(std::string& out) { out += toString(); }
  // Writes the description to `at`, where `room` characters fit, and returns its end (the room past the end may be
  // written over too); nullptr, with nothing written, where it might not fit or where the event has no such form
  // (then the caller asks appendDescription).
  // Only a description that never holds ",", ";" or a double quote may be put this way: rows write it as it stands,
  // without looking for places to cut it or quotes to double. Events described by numbers and fixed words alone
  // answer it, so that a row of them is written without a string call.
  virtual char* putDescription(char* /*at*/, std::size_t /*room*/) { return nullptr; }
  // Appends the name of the event's trace source (nothing when it has none), as getTraceSource()->getName() would
  // give it. The event model's own events look the source up in constant time without taking a reference.
  virtual void appendTraceSourceName(std::string& out) const {
    if (const std::shared_ptr<TraceSource> source = getTraceSource()) out += source->getName();
  }
  // The data set the event's source, configuration and contexts are looked up in, without taking a reference, for
  // callers that keep answers per data set and id from event to event; nullptr when the event cannot say (then
  // every answer is asked of the event). The event model's own events answer with their data set.
  virtual const TraceDataSet* findTraceDataSet() const { return nullptr; }
  virtual std::string getLeftHandKey() const { return std::string(); }
  virtual std::string getRightHandKey() const { return std::string(); }
  virtual void accept(TraceEventVisitor& visitor);
  virtual std::string getTypeName() const { return "Trace"; }
  // The texts of getTypeName, getLeftHandKey and getRightHandKey in one call and without a string each, for rows:
  // views of constants of the event's kind, never destroyed or changed, so that a row printer may keep them from
  // row to row and know them again by address. False, with nothing set, where the event has no such constants (then
  // the three are asked).
  virtual bool viewKeyCells(std::string_view& /*typeName*/, std::string_view& /*leftHandKey*/,
                            std::string_view& /*rightHandKey*/) const {
    return false;
  }
  // What a row shows of the event besides its description, in one call for row printers that write many rows: the
  // data set of findTraceDataSet, getTraceSourceId, getIndex and the views of viewKeyCells. False, with nothing set,
  // where the event has no such key constants or no data set (then each is asked on its own).
  struct RowFacts {
    const TraceDataSet* dataSet = nullptr;
    int sourceId = -1;
    std::uint64_t index = 0;
    std::string_view typeName, leftHandKey, rightHandKey;
  };
  virtual bool viewRowFacts(RowFacts& /*facts*/) const { return false; }
  virtual std::uint64_t getKindMask() const { return 0; }
};

class ProgramTraceEvent : public TraceEvent {};

class AsmProgramTraceEvent : public ProgramTraceEvent {
 public:
  virtual const ExecHistory& getExecHistory() const = 0;
  virtual std::uint64_t getAddress() const = 0;
  // The executed instructions, looked up on first use (see the lookups in TraceEvents.cpp).
  virtual const std::vector<std::shared_ptr<AsmInstructionInfo>>& getExecHistInstInfo() = 0;
  // The same instructions as bare handles appended to `out`, for readers that need no more (rows), without making
  // an info per instruction. False, with nothing appended and nothing logged, where getExecHistInstInfo would find
  // none or has made its infos already: the caller then asks getExecHistInstInfo.
  virtual bool listExecutedInstructions(std::vector<ov_sym_service::Instruction>&) { return false; }
  // What the rows of the event are made from, for row writers that keep the text of rows from event to event: the
  // executables that listExecutedInstructions (and, for a change of flow, findBranchInstructions) look the
  // instructions up in, found the same quiet way, and the addresses and count they look up from. Events with equal
  // keys list the same instructions. False where those lookups would answer false or the infos are made already.
  struct CodeKey {
    ov_sym_service::Executable_Impl* executable = nullptr;
    std::uint64_t address = 0;
    std::uint32_t count = 0;
    ov_sym_service::Executable_Impl* sourceExecutable = nullptr;  // null for a linear event
    std::uint64_t source = 0;
    ov_sym_service::Executable_Impl* targetExecutable = nullptr;
    std::uint64_t target = 0;
  };
  // The executable found for the last event's configuration, source and software context in a data set, where the
  // configuration finds executables by those alone (whatever the address): a row writer hands the same memo to
  // findCodeKey from event to event (one thread, while the events' data sets live) to skip the lookups.
  struct ExecutableMemo {
    const TraceDataSet* dataSet = nullptr;
    std::int32_t configurationId = -1, sourceId = -1, softwareContextId = -1;
    ov_sym_service::Executable_Impl* executable = nullptr;
  };
  virtual bool findCodeKey(CodeKey&, ExecutableMemo* = nullptr) { return false; }
};

class AsmLinearProgramTraceEvent : public AsmProgramTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Linear"; }
  std::uint64_t getKindMask() const override { return 0xE0; }
  // The last executed instruction, or a new null info when there is none.
  virtual std::shared_ptr<AsmInstructionInfo> getLastInstructionInfo() = 0;
  virtual int getImageIndex() const = 0;
};

class AsmCOFProgramTraceEvent : public AsmProgramTraceEvent {
 public:
  virtual std::uint64_t getSourceAddress() const = 0;
  virtual std::uint64_t getTargetAddress() const = 0;
  // The source and target instruction, looked up on first use; a null info when not found, never empty.
  virtual std::shared_ptr<AsmInstructionInfo> getSrcInstInfo() = 0;
  virtual std::shared_ptr<AsmInstructionInfo> getTargInstInfo() = 0;
  // The instructions behind those infos as bare handles (empty where none is found), for readers that need no more
  // (rows). False, with nothing logged, where either info's lookup would log or throw: the caller then asks for
  // the infos.
  virtual bool findBranchInstructions(ov_sym_service::Instruction&, ov_sym_service::Instruction&) { return false; }
  virtual int getSourceImageIndex() const = 0;
  virtual int getTargetImageIndex() const = 0;
};

class AsmBranchEvent : public AsmCOFProgramTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Branch"; }
  std::uint64_t getKindMask() const override { return 0x360; }
};

class AsmFunctionCallEvent : public AsmCOFProgramTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Function Call"; }
  std::uint64_t getKindMask() const override { return 0x960; }
};

class AsmFunctionReturnEvent : public AsmCOFProgramTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Function Return"; }
  std::uint64_t getKindMask() const override { return 0x560; }
};

class AsmInterruptEvent : public AsmCOFProgramTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Interrupt"; }
  std::uint64_t getKindMask() const override { return 0x1160; }
};

class DataTraceEvent : public TraceEvent {
 public:
  virtual std::string getText() const { return std::string(); }
};

class AsmDataTraceEvent : public DataTraceEvent {
 public:
  virtual std::uint64_t getAddress() const = 0;
  virtual int getSize() const = 0;
  // The value, 32 bits per word, word 0 the least significant.
  virtual const std::vector<std::uint64_t>& getValueWords() const = 0;
};

class AsmDataReadEvent : public AsmDataTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Data Read"; }
  std::uint64_t getKindMask() const override { return 0x70000; }
};

class AsmDataWriteEvent : public AsmDataTraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Data Write"; }
  std::uint64_t getKindMask() const override { return 0xB0000; }
};

// Carries the data bits (0x30000) although it does not derive from DataTraceEvent.
class AsmDataAddressEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Data Address"; }
  std::uint64_t getKindMask() const override { return 0x30000; }
  virtual std::string getText() const { return std::string(); }
  virtual std::uint64_t getAddress() const = 0;
  virtual bool isBigEndian() const { return false; }
  virtual std::uint32_t getElementIndex() const { return 0; }
};

// Carries the data bits (0x30000) although it does not derive from DataTraceEvent.
class AsmDataValueEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Data Value"; }
  std::uint64_t getKindMask() const override { return 0x30000; }
  virtual std::string getText() const { return std::string(); }
  virtual std::uint64_t getValue() const = 0;
};

class ContextEvent : public TraceEvent {
 public:
  // The id of the context switched to.
  virtual int getContextId() const = 0;
};

class HardwareContextEvent : public ContextEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Hardware Context"; }
  std::uint64_t getKindMask() const override { return 0x6000; }
};

class SoftwareContextEvent : public ContextEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Software Context"; }
  std::uint64_t getKindMask() const override { return 0xA000; }
};

class SignalEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Signal"; }
  std::uint64_t getKindMask() const override { return 0x4; }
  virtual const std::string& getName() const = 0;
  virtual bool isAsserted() const = 0;
};

class CustomEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Custom"; }
  std::uint64_t getKindMask() const override { return 0x1; }
  virtual const std::string& getName() const = 0;
  // Each value a list of 64-bit words, word 0 holding bits 63 to 0.
  virtual const std::vector<std::vector<std::uint64_t>>& getValues() const = 0;
};

class ErrorEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Error"; }
  std::uint64_t getKindMask() const override { return 0x10; }
  virtual const std::string& getText() const = 0;
  virtual std::uint64_t getErrorType() const = 0;
  virtual std::uint64_t getErrorCode() const = 0;
};

class InfoEvent : public TraceEvent {
 public:
  using TraceData::accept;
  void accept(TraceEventVisitor& visitor) override;
  std::string getTypeName() const override { return "Info"; }
  std::uint64_t getKindMask() const override { return 0x2; }
  virtual const std::string& getText() const = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Factories. They store what they are given and check nothing.

using TraceDataSetPtr = std::shared_ptr<TraceDataSet>;
using ValueWords = std::vector<std::uint64_t>;
using CustomValues = std::vector<std::vector<std::uint64_t>>;

std::shared_ptr<AsmLinearProgramTraceEvent> createAsmLinearProgramTraceEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int imageIndex, const ExecHistory& history, int rightHandKey);

std::shared_ptr<AsmBranchEvent> createAsmBranchEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history, int rightHandKey);

std::shared_ptr<AsmFunctionCallEvent> createAsmFunctionCallEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history);

std::shared_ptr<AsmFunctionReturnEvent> createAsmFunctionReturnEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history);

std::shared_ptr<AsmInterruptEvent> createAsmInterruptEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    std::uint64_t sourceAddress, int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
    const ExecHistory& history);

std::shared_ptr<AsmDataReadEvent> createAsmDataReadEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int size, const ValueWords& valueWords);

std::shared_ptr<AsmDataWriteEvent> createAsmDataWriteEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    int size, const ValueWords& valueWords);

std::shared_ptr<AsmDataAddressEvent> createAsmDataAddressEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t address,
    bool bigEndian, std::uint32_t elementIndex, int leftHandKey, int rightHandKey, const std::string& text);

std::shared_ptr<AsmDataValueEvent> createAsmDataValueEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t value,
    int leftHandKey, const std::string& text);

std::shared_ptr<HardwareContextEvent> createHardwareContextEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, int contextId);

std::shared_ptr<SoftwareContextEvent> createSoftwareContextEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, int contextId);

std::shared_ptr<SignalEvent> createSignalEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& name,
    bool asserted);

std::shared_ptr<CustomEvent> createCustomEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const CustomValues& values,
    const std::string& name);

std::shared_ptr<ErrorEvent> createErrorEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, std::uint64_t errorType,
    std::uint64_t errorCode, const std::string& text);

std::shared_ptr<InfoEvent> createInfoEvent(
    TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId, std::int32_t softwareContextId,
    std::int32_t hardwareContextId, const std::uint64_t& timestamp, std::uint64_t index, const std::string& text,
    int rightHandKey);

// Registry factories. What they return is registered nowhere until it is added to a data set.
std::shared_ptr<TraceDataSet> createTraceDataSet(int id);
std::shared_ptr<TraceSource> createTraceSource(int id, const std::string& name, int type);
std::shared_ptr<TraceSoftwareContext> createTraceSoftwareContext(int id, const std::string& name, int type,
                                                                 int secondValue);
std::shared_ptr<TraceHardwareContext> createTraceHardwareContext(int id, const std::string& name, int type);
std::shared_ptr<TraceConfiguration> createTraceConfiguration(int id);
std::shared_ptr<TraceConfiguration> createTraceConfigurationWithExecs(int id, const ExecutableMap& executables,
                                                                      int intValue, const AddressMap& addressMap);

}  // namespace vexaov
