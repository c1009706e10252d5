#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/SymbolServicesInterface.h"

namespace vexaov {

// Description of the procedure that contains an executed instruction. Every operation but isNull throws
// vexaov::Exception "Nil AsmFunctionInfo object" when there is no procedure.
class AsmFunctionInfo {
 public:
  virtual ~AsmFunctionInfo() = default;
  virtual bool isNull() const = 0;
  virtual std::string getName() const = 0;
  virtual std::uint64_t getAddress() const = 0;
  virtual const ov_sym_service::SourceLocation& getSourceLocation() const = 0;
};

class AsmFunctionInfoImpl : public AsmFunctionInfo {
 public:
  AsmFunctionInfoImpl() = default;
  explicit AsmFunctionInfoImpl(ov_sym_service::Procedure procedure) : m_Procedure(procedure) {}
  bool isNull() const override { return m_Procedure.is_null(); }
  std::string getName() const override;
  std::uint64_t getAddress() const override;
  // Asked of the procedure on first use and kept.
  const ov_sym_service::SourceLocation& getSourceLocation() const override;

 private:
  void checkNotNull() const;
  ov_sym_service::Procedure m_Procedure;
  mutable ov_sym_service::SourceLocation m_Location;
};

// Description of one executed instruction. Every operation but isNull throws vexaov::Exception
// "Nil AsmInstructionInfo object" when there is no instruction (the null info).
class AsmInstructionInfo {
 public:
  virtual ~AsmInstructionInfo() = default;
  virtual bool isNull() const = 0;
  virtual bool getHistoryFlag() const = 0;
  // The disassembly text, "?" for an instruction that does not decode.
  virtual std::string getDisassembly() const = 0;
  // The disassembler's comment, "?" for an instruction that does not decode.
  virtual std::string getComment() const = 0;
  virtual std::uint32_t getSize() const = 0;
  virtual std::uint64_t getRuntimeAddress() const = 0;
  virtual const ov_sym_service::SourceLocation& getSourceLocation() const = 0;
  virtual const AsmFunctionInfo& getFunctionInfo() const = 0;
  virtual std::uint64_t getHistoryValue() const = 0;
  virtual std::shared_ptr<MetricsInfo> getMetrics() const = 0;
};

class AsmInstructionInfoImpl : public AsmInstructionInfo {
 public:
  // The null info.
  AsmInstructionInfoImpl() = default;
  AsmInstructionInfoImpl(const ov_sym_service::Instruction& instruction, bool flag, std::uint64_t value,
                         std::shared_ptr<MetricsInfo> metrics);

  bool isNull() const override { return m_Instruction.is_null(); }
  bool getHistoryFlag() const override;
  std::string getDisassembly() const override;
  std::string getComment() const override;
  std::uint32_t getSize() const override;
  std::uint64_t getRuntimeAddress() const override;
  const ov_sym_service::SourceLocation& getSourceLocation() const override;
  const AsmFunctionInfo& getFunctionInfo() const override;
  std::uint64_t getHistoryValue() const override;
  std::shared_ptr<MetricsInfo> getMetrics() const override;

 private:
  void checkNotNull() const;
  ov_sym_service::Instruction m_Instruction;
  AsmFunctionInfoImpl m_FunctionInfo;
  bool m_HistoryFlag = false;
  mutable ov_sym_service::SourceLocation m_Location;
  std::uint64_t m_HistoryValue = 0;
  std::shared_ptr<MetricsInfo> m_Metrics;
};

std::shared_ptr<AsmInstructionInfo> createAsmInstructionInfo(const ov_sym_service::Instruction& instruction,
                                                             bool flag, std::uint64_t value,
                                                             std::shared_ptr<MetricsInfo> metrics);
// A new null instruction info (no instruction, flag false, value 0, no metrics).
std::shared_ptr<AsmInstructionInfo> createNullAsmInstructionInfo();

}  // namespace vexaov
