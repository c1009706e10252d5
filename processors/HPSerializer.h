#pragma once
// The two reports of the hierarchical profiler: the call tree (".calltree") and the function profile with its
// call pairs (".perf"), both in the line-oriented table format of the processor reports.
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "processors/HierarchicalProcessor.h"

namespace vexaov {

// Log channel of the report writers.
Log& hierarchicalSerializerLog();

// One column of a schema line.
struct ReportColumn {
  const char* name;
  int width;
  const char* type;
};

class HPSerializer {
 public:
  using Units = std::map<std::uint32_t, std::shared_ptr<HierarchicalProcessor::InternalData>>;
  using ContextPtr = std::shared_ptr<HierarchicalProcessor::CoreContext>;

  HPSerializer(Units units, int osKind) : m_Units(std::move(units)), m_OsKind(osKind) {}
  virtual ~HPSerializer() = default;

  virtual void writeHeader(std::ostream& out, std::uint32_t metricCount) = 0;
  virtual void writeData(std::ostream& out, ContextPtr context, MetricKinds metricKinds) = 0;
  // Writes the report; nothing without units, and nothing (silently) when the file cannot be opened.
  void save(const std::string& path);

 protected:
  // The metric count handed to writeHeader.
  virtual std::uint32_t headerMetricCount();
  // Every context of every unit with its data section, in ascending source and context id.
  void writeUnits(std::ostream& out);

  // "**2", the OS-awareness line (`osText` for kind 1), "**Lines".
  void writeHeaderStart(std::ostream& out, const char* ubootText) const;
  // `"name"(width w, sort, type)` per column, each followed by "; ", the last only when `closeLast`.
  static void writeColumns(std::ostream& out, const ReportColumn* columns, std::size_t count, bool closeLast);
  static void writeContextStart(std::ostream& out, const HierarchicalProcessor::CoreContext& context);
  static void writeCell(std::ostream& out, const std::string& text) { out << '"' << text << "\"; "; }
  static void writeNumber(std::ostream& out, std::uint64_t value) { out << '"' << value << "\"; "; }
  // The procedure's name, "<no debug info>" for "Unknown".
  static std::string displayName(const ov_sym_service::Procedure& procedure);
  // a / b * 100 with two decimals; "0.00" when either is 0.
  static std::string percentage(std::uint64_t a, std::uint64_t b);

  Units m_Units;
  int m_OsKind;
};

class HPCallSerializer : public HPSerializer {
 public:
  using HPSerializer::HPSerializer;
  void writeHeader(std::ostream& out, std::uint32_t metricCount) override;
  void writeData(std::ostream& out, ContextPtr context, MetricKinds metricKinds) override;

 private:
  // The node's row; false when a procedure is missing (its subtree is then skipped).
  bool writeRow(std::ostream& out, HierarchicalProcessor::CoreContext& context, std::uint32_t nodeIndex);
};

// Rows of the profile carry one metric group per statistic: the time, then the values of the metric kinds the
// source carries. Every group is padded to the widest group of the file, and the header declares that many columns,
// so header and rows always agree.
class HPPerfSerializer : public HPSerializer {
 public:
  using HPSerializer::HPSerializer;
  void writeHeader(std::ostream& out, std::uint32_t metricCount) override;
  void writeData(std::ostream& out, ContextPtr context, MetricKinds metricKinds) override;

 protected:
  // The widest group any row writes (found by a first pass that writes nothing), and at least every unit's count.
  std::uint32_t headerMetricCount() override;

 private:
  void writeFunctionRow(std::ostream& out, HierarchicalProcessor::CoreContext& context, PerfRecord& record,
                        std::uint32_t key, const ov_sym_service::Procedure& procedure);
  void writeCallPairRow(std::ostream& out, HierarchicalProcessor::CoreContext& context, PerfRecord& pair);
  void writeStatistics(std::ostream& out, PerfStats& stats);
  void writeValueGroup(std::ostream& out, const PerfValue& v);
  void writePercentageGroup(std::ostream& out, const PerfValue& v, const PerfValue& base);
  void finishGroup(std::ostream& out, std::uint32_t cells, const char* padding);
  void error(const char* text);

  MetricKinds m_Kinds;          // of the unit being written
  std::uint32_t m_Columns = 1;  // cells per metric group
  bool m_Measuring = false;     // first pass: find the widest group, write and log nothing
  std::uint32_t m_Widest = 1;
};

}  // namespace vexaov
