#pragma once
// The code coverage report (".flatprofiler"): the header with its column schemas, then per trace source and
// software context the summary rows of the files and their functions and one detail section per function with its
// source lines and instructions.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysisdata/ExecHistory.h"

namespace vexaov {

class CodeCoverageProcessor;
class CCSource;
class CCContext;
class CCFile;
class CCNotCoveredFile;
class CCFunctionBase;
class CCCoveredFunction;
class CCNotCoveredFunction;
class CCSourceLine;
class CCAsmInstruction;

// Every double quote gets a backslash before it; then the first carriage return is removed.
std::string escapeQuotes(std::string text);

// An output file that remembers its name; opened (truncated) at construction, closed at destruction.
class FileOutputStream : public std::ofstream {
 public:
  explicit FileOutputStream(std::string name);
  const std::string& name() const { return m_Name; }
  // Open and neither failed nor bad.
  bool usable() const { return is_open() && good(); }

 private:
  std::string m_Name;
};

class CCSerializer {
 public:
  CCSerializer(std::string reportName, std::shared_ptr<CodeCoverageProcessor> processor);
  CCSerializer(const CCSerializer&) = delete;
  CCSerializer& operator=(const CCSerializer&) = delete;

  // The whole report.
  void serialize();
  void saveHeader();
  void serialize(const std::shared_ptr<CCSource>& source);
  void serialize(const std::shared_ptr<CCContext>& context);
  // A file row and its function rows.
  void serialize(const std::shared_ptr<CCFile>& file, int index);
  void serialize(const std::shared_ptr<CCNotCoveredFile>& file, int index);
  // One function row.
  void serialize(const std::shared_ptr<CCFunctionBase>& function, int parent);
  void serialize(const std::shared_ptr<CCNotCoveredFunction>& function, int parent);
  // The detail sections of a file's functions.
  void serialize(const std::shared_ptr<CCFile>& file);
  void serialize(const std::shared_ptr<CCNotCoveredFile>& file);
  // One detail section.
  void serialize(const std::shared_ptr<CCCoveredFunction>& function, std::string fileName);
  void serialize(const std::shared_ptr<CCNotCoveredFunction>& function, std::string fileName);
  // One source row of a covered function.
  void serialize(const std::shared_ptr<CCSourceLine>& line, std::string fileName, bool omitName);
  // One assembly row of a covered function, or an inline-call row.
  void serialize(const std::shared_ptr<CCAsmInstruction>& instruction);
  void serializeGapLine(std::uint32_t line, std::string fileName, bool omitName);
  void serializeNotCoveredLine(std::uint32_t line, std::string fileName, bool omitName);
  void serializeNotCoveredInstruction(std::uint64_t address, std::string text, bool inlineCall);

  bool usesStallColumns() const { return m_StallColumns; }

 private:
  // Logs and answers false when the stream cannot be written.
  bool usable();
  // Gap rows between the previous line and `line`, and the tracking of both; answers the name to omit or not.
  bool trackLine(std::uint32_t& previous, std::uint32_t line, const std::string& fileName);
  // "; " and five stall fields: from `metrics`, fixed "0", or empty.
  void stallFields(std::string& row, const PerfMetrics& metrics) const;
  void fixedStallFields(std::string& row, const char* value) const;
  void sourceRow(std::uint32_t line, const std::string& fileName, bool omitName, const char* note,
                 const std::string& coverage, const std::string& count, const std::string& time, std::string stalls);

  FileOutputStream m_Stream;
  std::shared_ptr<CodeCoverageProcessor> m_Processor;
  bool m_StallColumns = false;
};

}  // namespace vexaov
