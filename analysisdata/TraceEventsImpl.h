#pragma once
// Implementation templates and concrete classes of the trace events. Each template is parameterised on the
// interface class it implements, so that the TQPU and STM kinds reuse the general implementations for their own
// interfaces. Only the factories construct these classes.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysisdata/EventPool.h"
#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceEvents.h"

namespace vexaov {

// The common fields of every event: data set, the four ids, timestamp word and index.
struct EventIdentity {
  TraceDataSetPtr dataSet;
  std::int32_t configurationId = -1;
  std::int32_t sourceId = -1;
  std::int32_t softwareContextId = -1;
  std::int32_t hardwareContextId = -1;
  std::uint64_t timestamp = ~std::uint64_t(0);
  std::uint64_t index = 0;

  // Resolve an id through the data set; an empty pointer (and an ERROR line) without a data set or when the data
  // set throws, an empty pointer when it has nothing under the id.
  std::shared_ptr<TraceConfiguration> configuration() const;
  std::shared_ptr<TraceSource> source() const;
  std::shared_ptr<TraceSoftwareContext> softwareContext() const;
  std::shared_ptr<TraceHardwareContext> hardwareContext() const;
  // The same lookups in constant time, without taking a reference: valid while the data set lives.
  const TraceConfiguration* findConfiguration() const;
  const TraceSource* findSource() const;
};

// The identity of an event from the common arguments of every factory.
inline EventIdentity makeIdentity(TraceDataSetPtr dataSet, std::int32_t configurationId, std::int32_t sourceId,
                                  std::int32_t softwareContextId, std::int32_t hardwareContextId,
                                  const std::uint64_t& timestamp, std::uint64_t index) {
  EventIdentity identity;
  identity.dataSet = std::move(dataSet);
  identity.configurationId = configurationId;
  identity.sourceId = sourceId;
  identity.softwareContextId = softwareContextId;
  identity.hardwareContextId = hardwareContextId;
  identity.timestamp = timestamp;
  identity.index = index;
  return identity;
}

// Inside a factory: the identity from its parameters of the usual names.
#define VEXAOV_EVENT_IDENTITY                                                                                       \
  ::vexaov::makeIdentity(std::move(dataSet), static_cast<std::int32_t>(configurationId),                          \
                         static_cast<std::int32_t>(sourceId), softwareContextId, hardwareContextId, timestamp, index)

namespace detail {
constexpr std::uint64_t kNoAddress = ~std::uint64_t(0);
// Decimal text of the key read as unsigned 32-bit.
std::string keyText(int key);
// As keyText, but empty for -1.
std::string optionalKeyText(int key);

// Program-event lookups, shared by every program event class.
void buildExecHistInstInfo(const EventIdentity& identity, std::uint64_t address, const ExecHistory& history,
                           std::vector<std::shared_ptr<AsmInstructionInfo>>& infos, std::uint64_t& endAddress);
// The executable of the event's source at the address, where every lookup below would find one without a log line
// or an exception; else null.
ov_sym_service::Executable_Impl* quietExecutable(const EventIdentity& identity, std::uint64_t address);
// The same, answered from `memo` where it holds the identity's executable, and kept there where the configuration
// finds executables whatever the address.
ov_sym_service::Executable_Impl* quietExecutable(const EventIdentity& identity, std::uint64_t address,
                                                 AsmProgramTraceEvent::ExecutableMemo* memo);
// The handles buildExecHistInstInfo would make infos of, appended to `instructions`; false (silently) where it
// would make none.
bool listExecutedInstructions(const EventIdentity& identity, std::uint64_t address, const ExecHistory& history,
                              std::vector<ov_sym_service::Instruction>& instructions);
// The instruction lookUpSourceInfo (`isSource`) or lookUpTargetInfo would describe, in `instruction`; false
// (silently) where that lookup would log or throw.
bool findInstructionQuietly(const EventIdentity& identity, std::uint64_t address, bool isSource,
                            ov_sym_service::Instruction& instruction);
std::shared_ptr<AsmInstructionInfo> lookUpSourceInfo(const EventIdentity& identity, std::uint64_t address,
                                                     const ExecHistory& history);
std::shared_ptr<AsmInstructionInfo> lookUpTargetInfo(const EventIdentity& identity, std::uint64_t address);

// Descriptions shared by the templates, appended to `out`.
void describeLinear(std::string& out, AsmProgramTraceEvent& event, std::uint64_t address,
                    const std::uint64_t& endAddress, const ExecHistory& history);
void describeChangeOfFlow(std::string& out, AsmCOFProgramTraceEvent& event);
void describeDataAccess(std::string& out, std::uint64_t address, const std::vector<std::uint64_t>& words);
void describeCustom(std::string& out, const std::string& name, const std::vector<std::vector<std::uint64_t>>& values);
}  // namespace detail

// Constructors take the identity by reference and move it once, into its field: the chain of bases is several
// deep, and a move per level is a per-event cost.
template <class I>
class TraceEventImpl : public I {
 public:
  explicit TraceEventImpl(EventIdentity&& identity) : m_Identity(std::move(identity)) {}

  std::shared_ptr<TraceDataSet> getTraceDataSet() const override { return m_Identity.dataSet; }
  std::shared_ptr<TraceConfiguration> getTraceConfiguration() const override {
    return m_Identity.configuration();
  }
  int getTraceConfigurationId() const override { return m_Identity.configurationId; }
  std::shared_ptr<TraceSource> getTraceSource() const override { return m_Identity.source(); }
  int getTraceSourceId() const override { return m_Identity.sourceId; }
  std::shared_ptr<TraceSoftwareContext> getSoftwareContext() const override { return m_Identity.softwareContext(); }
  int getSoftwareContextId() const override { return m_Identity.softwareContextId; }
  std::shared_ptr<TraceHardwareContext> getHardwareContext() const override { return m_Identity.hardwareContext(); }
  int getHardwareContextId() const override { return m_Identity.hardwareContextId; }
  const std::uint64_t& getTimestamp() const override { return m_Identity.timestamp; }
  std::uint64_t getIndex() const override { return m_Identity.index; }

  const TraceDataSet* findTraceDataSet() const override { return m_Identity.dataSet.get(); }
  void appendTraceSourceName(std::string& out) const override {
    if (const TraceSource* source = m_Identity.findSource()) out += source->getName();
  }

  // Bits 0-55 of the timestamp word; all ones for the word "no timestamp".
  virtual std::uint64_t getTimestampValue() const {
    const std::uint64_t word = m_Identity.timestamp;
    return word == ~std::uint64_t(0) ? word : (word & 0x00FFFFFFFFFFFFFFull);
  }
  // Bits 56-63 of the timestamp word; all ones for the word "no timestamp".
  virtual std::uint64_t getTimestampTag() const {
    const std::uint64_t word = m_Identity.timestamp;
    return word == ~std::uint64_t(0) ? word : (word >> 56);
  }

 protected:
  const EventIdentity& identity() const { return m_Identity; }
  // The identity part of viewRowFacts; false, with nothing set, where the event has no data set.
  bool viewRowIdentity(TraceEvent::RowFacts& facts) const {
    if (!m_Identity.dataSet) return false;
    facts.dataSet = m_Identity.dataSet.get();
    facts.sourceId = m_Identity.sourceId;
    facts.index = m_Identity.index;
    return true;
  }
  // The classes below write their description with appendDescription and answer toString with this text, so the
  // two never differ (toString is final there): a kind derived from them that describes itself differently
  // overrides appendDescription.
  std::string describedText() {
    std::string text;
    this->appendDescription(text);
    return text;
  }

 private:
  EventIdentity m_Identity;
};

template <class I>
class AsmProgramTraceEventImpl : public TraceEventImpl<I> {
 public:
  AsmProgramTraceEventImpl(EventIdentity&& identity, std::uint64_t address, const ExecHistory& history)
      : TraceEventImpl<I>(std::move(identity)), m_Address(address), m_History(history) {}

  const ExecHistory& getExecHistory() const override { return m_History; }
  std::uint64_t getAddress() const override { return m_Address; }
  const std::vector<std::shared_ptr<AsmInstructionInfo>>& getExecHistInstInfo() override {
    if (m_Instructions.empty()) detail::buildExecHistInstInfo(this->identity(), m_Address, m_History, m_Instructions, m_EndAddress);
    return m_Instructions;
  }
  bool listExecutedInstructions(std::vector<ov_sym_service::Instruction>& out) override {
    return m_Instructions.empty() && detail::listExecutedInstructions(this->identity(), m_Address, m_History, out);
  }
  bool findCodeKey(AsmProgramTraceEvent::CodeKey& key, AsmProgramTraceEvent::ExecutableMemo* memo) override {
    if (!m_Instructions.empty() || m_Address == detail::kNoAddress) return false;
    key.executable = detail::quietExecutable(this->identity(), m_Address, memo);
    key.address = m_Address;
    key.count = m_History.size();
    return key.executable != nullptr;
  }

 protected:
  const std::uint64_t& endAddress() const { return m_EndAddress; }

 private:
  std::uint64_t m_Address;
  std::uint64_t m_EndAddress = detail::kNoAddress;
  ExecHistory m_History;
  std::vector<std::shared_ptr<AsmInstructionInfo>> m_Instructions;
};

template <class I>
class LinearEventImplBase : public AsmProgramTraceEventImpl<I> {
 public:
  LinearEventImplBase(EventIdentity&& identity, std::uint64_t address, int imageIndex, const ExecHistory& history,
                      int rightHandKey)
      : AsmProgramTraceEventImpl<I>(std::move(identity), address, history),
        m_ImageIndex(imageIndex),
        m_RightHandKey(rightHandKey) {}

  void appendDescription(std::string& out) override {
    detail::describeLinear(out, *this, this->getAddress(), this->endAddress(), this->getExecHistory());
  }
  std::string toString() final { return this->describedText(); }
  std::string getRightHandKey() const override { return detail::optionalKeyText(m_RightHandKey); }
  std::shared_ptr<AsmInstructionInfo> getLastInstructionInfo() override {
    const auto& infos = this->getExecHistInstInfo();
    return infos.empty() ? createNullAsmInstructionInfo() : infos.back();
  }
  int getImageIndex() const override { return m_ImageIndex; }

 protected:
  bool hasRightHandKey() const { return m_RightHandKey != -1; }

 private:
  int m_ImageIndex;
  int m_RightHandKey;
};

template <class I>
class AsmCOFProgramTraceEventImpl : public AsmProgramTraceEventImpl<I> {
 public:
  AsmCOFProgramTraceEventImpl(EventIdentity&& identity, std::uint64_t address, std::uint64_t sourceAddress,
                              int sourceImageIndex, std::uint64_t targetAddress, int targetImageIndex,
                              const ExecHistory& history)
      : AsmProgramTraceEventImpl<I>(std::move(identity), address, history),
        m_SourceAddress(sourceAddress),
        m_TargetAddress(targetAddress),
        m_SourceImageIndex(sourceImageIndex),
        m_TargetImageIndex(targetImageIndex) {}

  std::uint64_t getSourceAddress() const override { return m_SourceAddress; }
  std::uint64_t getTargetAddress() const override { return m_TargetAddress; }
  std::shared_ptr<AsmInstructionInfo> getSrcInstInfo() override {
    if (!m_SourceInfo || m_SourceInfo->isNull()) m_SourceInfo = detail::lookUpSourceInfo(this->identity(), m_SourceAddress, this->getExecHistory());
    return m_SourceInfo;
  }
  std::shared_ptr<AsmInstructionInfo> getTargInstInfo() override {
    if (!m_TargetInfo || m_TargetInfo->isNull()) m_TargetInfo = detail::lookUpTargetInfo(this->identity(), m_TargetAddress);
    return m_TargetInfo;
  }
  bool findBranchInstructions(ov_sym_service::Instruction& source, ov_sym_service::Instruction& target) override {
    return detail::findInstructionQuietly(this->identity(), m_SourceAddress, true, source) &&
           detail::findInstructionQuietly(this->identity(), m_TargetAddress, false, target);
  }
  bool findCodeKey(AsmProgramTraceEvent::CodeKey& key, AsmProgramTraceEvent::ExecutableMemo* memo) override {
    if (!AsmProgramTraceEventImpl<I>::findCodeKey(key, memo) || m_SourceAddress == detail::kNoAddress) return false;
    key.source = m_SourceAddress;
    key.sourceExecutable = m_SourceAddress == key.address
                               ? key.executable
                               : detail::quietExecutable(this->identity(), m_SourceAddress, memo);
    key.target = m_TargetAddress;
    key.targetExecutable = detail::quietExecutable(this->identity(), m_TargetAddress, memo);
    return key.sourceExecutable && key.targetExecutable;
  }
  int getSourceImageIndex() const override { return m_SourceImageIndex; }
  int getTargetImageIndex() const override { return m_TargetImageIndex; }

  void appendDescription(std::string& out) override {
    out += prefixText();
    detail::describeChangeOfFlow(out, *this);
  }
  std::string toString() final { return this->describedText(); }
  // Writes the kind's prefix ("Branch from ", ...).
  virtual std::ostream& getPrefixText(std::ostream& out) { return out << prefixText(); }
  // The kind's prefix.
  virtual const char* prefixText() const = 0;

 private:
  std::uint64_t m_SourceAddress;
  std::uint64_t m_TargetAddress;
  // Empty until first asked for; a null info (nothing found) is looked up again on the next question.
  std::shared_ptr<AsmInstructionInfo> m_SourceInfo;
  std::shared_ptr<AsmInstructionInfo> m_TargetInfo;
  int m_SourceImageIndex;
  int m_TargetImageIndex;
};

template <class I>
class AsmDataTraceEventImpl : public TraceEventImpl<I> {
 public:
  AsmDataTraceEventImpl(EventIdentity&& identity, std::uint64_t address, int size,
                        const std::vector<std::uint64_t>& words)
      : TraceEventImpl<I>(std::move(identity)), m_Address(address), m_Size(size), m_ValueWords(words) {}

  std::string getText() const override { return m_Text; }
  std::uint64_t getAddress() const override { return m_Address; }
  int getSize() const override { return m_Size; }
  const std::vector<std::uint64_t>& getValueWords() const override { return m_ValueWords; }
  void appendDescription(std::string& out) override {
    out += prefixText();
    detail::describeDataAccess(out, m_Address, m_ValueWords);
  }
  std::string toString() final { return this->describedText(); }
  virtual std::ostream& getPrefixText(std::ostream& out) { return out << prefixText(); }
  // The kind's prefix; "Data " unless the kind has its own.
  virtual const char* prefixText() const { return "Data "; }

 private:
  std::uint64_t m_Address;
  int m_Size;
  std::vector<std::uint64_t> m_ValueWords;
  std::string m_Text;
};

template <class I>
class ContextEventImpl : public TraceEventImpl<I> {
 public:
  ContextEventImpl(EventIdentity&& identity, int contextId)
      : TraceEventImpl<I>(std::move(identity)), m_ContextId(contextId) {}
  int getContextId() const override { return m_ContextId; }

 private:
  int m_ContextId;
};

template <class I>
class CustomEventImplBase : public TraceEventImpl<I> {
 public:
  CustomEventImplBase(EventIdentity&& identity, const std::vector<std::vector<std::uint64_t>>& values,
                      const std::string& name)
      : TraceEventImpl<I>(std::move(identity)), m_Values(values), m_Name(name) {}
  const std::string& getName() const override { return m_Name; }
  const std::vector<std::vector<std::uint64_t>>& getValues() const override { return m_Values; }
  void appendDescription(std::string& out) override { detail::describeCustom(out, m_Name, m_Values); }
  std::string toString() final { return this->describedText(); }

 private:
  std::vector<std::vector<std::uint64_t>> m_Values;
  std::string m_Name;
};

template <class I>
class InfoEventImplBase : public TraceEventImpl<I> {
 public:
  InfoEventImplBase(EventIdentity&& identity, const std::string& text, int rightHandKey)
      : TraceEventImpl<I>(std::move(identity)), m_Text(text), m_RightHandKey(rightHandKey) {}
  // The text is `*keptText`, a text that is never destroyed: a factory whose events mostly carry the same text
  // passes it once instead of copying it into every event.
  InfoEventImplBase(EventIdentity&& identity, const std::string* keptText, int rightHandKey)
      : TraceEventImpl<I>(std::move(identity)), m_KeptText(keptText), m_RightHandKey(rightHandKey) {}
  const std::string& getText() const override { return m_KeptText ? *m_KeptText : m_Text; }
  void appendDescription(std::string& out) override { out += getText(); }
  std::string toString() final { return this->describedText(); }
  std::string getRightHandKey() const override { return detail::optionalKeyText(m_RightHandKey); }

 private:
  std::string m_Text;
  const std::string* m_KeptText = nullptr;
  int m_RightHandKey;
};

// ---------------------------------------------------------------------------------------------------------------
// Concrete classes

class AsmLinearProgramTraceEventImpl : public LinearEventImplBase<AsmLinearProgramTraceEvent> {
 public:
  using LinearEventImplBase::LinearEventImplBase;
  // Without a right-hand key every key cell is a constant.
  bool viewKeyCells(std::string_view& typeName, std::string_view& leftHandKey,
                    std::string_view& rightHandKey) const override {
    if (hasRightHandKey()) return false;
    typeName = "Linear";
    leftHandKey = rightHandKey = std::string_view();
    return true;
  }
};

class AsmBranchEventImpl : public AsmCOFProgramTraceEventImpl<AsmBranchEvent> {
 public:
  AsmBranchEventImpl(EventIdentity&& identity, std::uint64_t address, std::uint64_t sourceAddress, int sourceImageIndex,
                     std::uint64_t targetAddress, int targetImageIndex, const ExecHistory& history, int rightHandKey)
      : AsmCOFProgramTraceEventImpl(std::move(identity), address, sourceAddress, sourceImageIndex, targetAddress,
                                    targetImageIndex, history),
        m_RightHandKey(rightHandKey) {}
  std::string getRightHandKey() const override { return detail::optionalKeyText(m_RightHandKey); }
  // Without a right-hand key every key cell is a constant.
  bool viewKeyCells(std::string_view& typeName, std::string_view& leftHandKey,
                    std::string_view& rightHandKey) const override {
    if (m_RightHandKey != -1) return false;
    typeName = "Branch";
    leftHandKey = rightHandKey = std::string_view();
    return true;
  }
  const char* prefixText() const override { return "Branch from "; }

 private:
  int m_RightHandKey;
};

class AsmFunctionCallEventImpl : public AsmCOFProgramTraceEventImpl<AsmFunctionCallEvent> {
 public:
  using AsmCOFProgramTraceEventImpl::AsmCOFProgramTraceEventImpl;
  const char* prefixText() const override { return "Call from "; }
};

class AsmFunctionReturnEventImpl : public AsmCOFProgramTraceEventImpl<AsmFunctionReturnEvent> {
 public:
  using AsmCOFProgramTraceEventImpl::AsmCOFProgramTraceEventImpl;
  const char* prefixText() const override { return "Return from "; }
};

class AsmInterruptEventImpl : public AsmCOFProgramTraceEventImpl<AsmInterruptEvent> {
 public:
  using AsmCOFProgramTraceEventImpl::AsmCOFProgramTraceEventImpl;
  const char* prefixText() const override { return "Interrupt jump from "; }
};

class AsmDataReadEventImpl : public AsmDataTraceEventImpl<AsmDataReadEvent> {
 public:
  using AsmDataTraceEventImpl::AsmDataTraceEventImpl;
  const char* prefixText() const override { return "Data Read "; }
};

class AsmDataWriteEventImpl : public AsmDataTraceEventImpl<AsmDataWriteEvent> {
 public:
  using AsmDataTraceEventImpl::AsmDataTraceEventImpl;
  const char* prefixText() const override { return "Data Write "; }
};

class AsmDataAddressEventImpl : public TraceEventImpl<AsmDataAddressEvent> {
 public:
  AsmDataAddressEventImpl(EventIdentity&& identity, std::uint64_t address, bool bigEndian, std::uint32_t elementIndex,
                          int leftHandKey, int rightHandKey, const std::string& text)
      : TraceEventImpl(std::move(identity)),
        m_Address(address),
        m_BigEndian(bigEndian ? 1 : 0),
        m_ElementIndex(elementIndex),
        m_LeftHandKey(leftHandKey),
        m_RightHandKey(rightHandKey),
        m_Text(text) {}
  std::uint64_t getAddress() const override { return m_Address; }
  bool isBigEndian() const override { return m_BigEndian != 0; }
  std::uint32_t getElementIndex() const override { return m_ElementIndex; }
  std::string getLeftHandKey() const override { return detail::keyText(m_LeftHandKey); }
  std::string getRightHandKey() const override { return detail::keyText(m_RightHandKey); }
  void appendDescription(std::string& out) override;
  std::string toString() final { return this->describedText(); }

 private:
  std::uint64_t m_Address;
  std::uint8_t m_BigEndian;
  std::uint32_t m_ElementIndex;
  int m_LeftHandKey;
  int m_RightHandKey;
  std::string m_Text;  // kept as given; neither getText nor the description uses it
};

class AsmDataValueEventImpl : public TraceEventImpl<AsmDataValueEvent> {
 public:
  AsmDataValueEventImpl(EventIdentity&& identity, std::uint64_t value, int leftHandKey, const std::string& text)
      : TraceEventImpl(std::move(identity)), m_Value(value), m_LeftHandKey(leftHandKey), m_Text(text) {}
  std::uint64_t getValue() const override { return m_Value; }
  std::string getLeftHandKey() const override { return detail::keyText(m_LeftHandKey); }
  void appendDescription(std::string& out) override;
  std::string toString() final { return this->describedText(); }

 private:
  std::uint64_t m_Value;
  int m_LeftHandKey;
  std::string m_Text;  // kept as given; neither getText nor the description uses it
};

class HardwareContextEventImpl : public ContextEventImpl<HardwareContextEvent> {
 public:
  using ContextEventImpl::ContextEventImpl;
  void appendDescription(std::string& out) override;
  std::string toString() final { return this->describedText(); }
};

class SoftwareContextEventImpl : public ContextEventImpl<SoftwareContextEvent> {
 public:
  using ContextEventImpl::ContextEventImpl;
  void appendDescription(std::string& out) override;
  std::string toString() final { return this->describedText(); }
};

class SignalEventImpl : public TraceEventImpl<SignalEvent> {
 public:
  SignalEventImpl(EventIdentity&& identity, const std::string& name, bool asserted)
      : TraceEventImpl(std::move(identity)), m_Name(name), m_Asserted(asserted) {}
  const std::string& getName() const override { return m_Name; }
  bool isAsserted() const override { return m_Asserted; }
  // The same text whatever the flag.
  void appendDescription(std::string& out) override {
    out += "Asserted ";
    out += m_Name;
  }
  std::string toString() final { return this->describedText(); }

 private:
  std::string m_Name;
  bool m_Asserted;
};

class CustomEventImpl : public CustomEventImplBase<CustomEvent> {
 public:
  using CustomEventImplBase::CustomEventImplBase;
};

class ErrorEventImpl : public TraceEventImpl<ErrorEvent> {
 public:
  ErrorEventImpl(EventIdentity&& identity, std::uint64_t errorType, std::uint64_t errorCode, const std::string& text)
      : TraceEventImpl(std::move(identity)), m_ErrorCode(errorCode), m_ErrorType(errorType), m_Text(text) {}
  const std::string& getText() const override { return m_Text; }
  std::uint64_t getErrorType() const override { return m_ErrorType; }
  std::uint64_t getErrorCode() const override { return m_ErrorCode; }
  void appendDescription(std::string& out) override;
  std::string toString() final { return this->describedText(); }

 private:
  std::uint64_t m_ErrorCode;
  std::uint64_t m_ErrorType;
  std::string m_Text;
};

class InfoEventImpl : public InfoEventImplBase<InfoEvent> {
 public:
  using InfoEventImplBase::InfoEventImplBase;
};

}  // namespace vexaov
