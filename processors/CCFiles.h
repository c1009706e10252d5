#pragma once
// The source files of the code coverage model: a file in which code ran, with its functions (covered and not)
// and the totals its covered functions count into it, and a file none of whose code ran.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "analysisdata/ExecHistory.h"
#include "analysisdata/SymbolServicesInterface.h"
#include "processors/CCFunctions.h"

namespace vexaov {

class CCAsmInstruction;
class CCFunctionBase;
class CCInstructionCollection;
class CCNotCoveredFunction;

class CCFileBase {
 public:
  explicit CCFileBase(std::string name) : m_Name(std::move(name)) {}
  virtual ~CCFileBase() = default;

  // Enters the procedure and, first, every procedure inlined into it, with the same flag.
  virtual void addFunction(ov_sym_service::Procedure procedure, bool covered);

  std::string m_Name;
  std::uint32_t m_Size = 0;
  std::uint32_t m_InstructionCount = 0;
  std::uint32_t m_LineCount = 0;
};

class CCFile : public CCFileBase, public CCCoverageCounters, public std::enable_shared_from_this<CCFile> {
 public:
  CCFile(std::string name, std::shared_ptr<CCInstructionCollection> instructions,
         std::set<std::uint32_t>* addedFunctionIds);

  void addFunction(ov_sym_service::Procedure procedure, bool covered) override;
  // Enters the function of a newly built instruction record.
  void addInstruction(const std::shared_ptr<CCAsmInstruction>& instruction);
  bool isUsingMetrics() const { return !m_Metrics.empty(); }
  // Breaks the links between the file, its functions and their lines.
  void release();

  std::shared_ptr<CCInstructionCollection> m_Instructions;
  std::set<std::uint32_t>* m_AddedFunctionIds;
  boost::unordered_map<std::uint32_t, std::shared_ptr<CCFunctionBase>> m_Functions;

 private:
  // Functions replaced by a later entry of their procedure; their lines may still count into them.
  std::vector<std::shared_ptr<CCFunctionBase>> m_Replaced;
};

class CCNotCoveredFile : public CCFileBase {
 public:
  explicit CCNotCoveredFile(std::string name);

  void addFunction(ov_sym_service::Procedure procedure, bool covered) override;

  boost::unordered_map<std::uint32_t, std::shared_ptr<CCNotCoveredFunction>> m_Functions;
};

}  // namespace vexaov
