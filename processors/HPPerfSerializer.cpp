/*
 * Writes the function and call-pair performance report of the hierarchical processor. The base
 * save first calls headerMetricCount, which runs writeUnits over a bufferless stream with
 * m_Measuring set, so that finishGroup only records the widest metric group and error stays
 * silent. writeHeader then sets m_Columns from that width, and the real pass pads every group to
 * it. For each context, writeData totals calls and exclusive values, writes a row per function the
 * provider knows, and then writes a block of incoming and outgoing call pairs per function, each
 * followed by its call site.
 */
#include <algorithm>
#include <cstdio>

#include "processors/HPSerializer.h"

namespace vexaov {

namespace {

const ReportColumn kFunctionColumns[] = {
    {"Function Name", 200, "string"},     {"Num Calls", 80, "int"},       {"Inclusive", 60, "float"},
    {"Min Inclusive", 60, "float"},       {"Max Inclusive", 70, "float"}, {"Avg Inclusive", 70, "float"},
    {"Percent Inclusive", 60, "float"},   {"Exclusive", 60, "float"},     {"Min Exclusive", 60, "float"},
    {"Max Exclusive", 70, "float"},       {"Avg Exclusive", 70, "float"}, {"Percent Exclusive", 60, "float"},
    {"Percent Total Calls", 70, "float"}, {"Code Size", 70, "int"},
};
const char* const kFunctionGroups[] = {"Variable",      "Inclusive",         "Min Inclusive",    "Max Inclusive",
                                       "Avg Inclusive", "Percent Inclusive", "Exclusive",        "Min Exclusive",
                                       "Max Exclusive", "Avg Exclusive",     "Percent Exclusive"};

const ReportColumn kCallPairColumns[] = {
    {"Caller", 200, "string"},
    {"Callee", 200, "string"},
    {"Num Calls Callee", 80, "int"},
    {"Inclusive Callee", 60, "float"},
    {"Min Inclusive Callee", 60, "float"},
    {"Max Inclusive Callee", 70, "float"},
    {"Avg Inclusive Callee", 70, "float"},
    {"Percent Callee", 60, "float"},
    {"Percent Caller", 60, "float"},
};
const char* const kCallPairGroups[] = {"Inclusive Callee",     "Min Inclusive Callee", "Max Inclusive Callee",
                                       "Avg Inclusive Callee", "Percent Callee",       "Percent Caller"};

// Metric kinds written, in this order; "e" never is.
const char kWrittenKinds[] = {'p', 'o', 'd', 'f'};

// Each group name is repeated once per metric column with its index appended: a count of 2 gives
// "Inclusive0" and "Inclusive1". Names containing Avg or Max get width 70, and the others get 60.
template <std::size_t N>
void writeGroupColumns(std::ostream& out, const char* const (&groups)[N], std::uint32_t count) {
  for (const char* group : groups) {
    const std::string name(group);
    const int width = name.find("Avg") != std::string::npos || name.find("Max") != std::string::npos ? 70 : 60;
    for (std::uint32_t i = 0; i < count; ++i) {
      out << '"' << name << i << "\"(width " << width << ", sort, float); ";
    }
  }
}

// Call sites are written as quoted lowercase hex with a 0x prefix, e.g. 4096 becomes "0x1000".
void writeCallSite(std::ostream& out, std::uint64_t callSite) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(callSite));
  out << "\"0x" << text << "\"\n";
}

}  // namespace

void HPPerfSerializer::writeHeader(std::ostream& out, std::uint32_t metricCount) {
  // At least one column, since every group writes its time cell.
  m_Columns = std::max<std::uint32_t>(metricCount, 1);
  writeHeaderStart(out, "Uboot");
  out << "\"Function\": ";
  writeColumns(out, kFunctionColumns, sizeof kFunctionColumns / sizeof kFunctionColumns[0], true);
  writeGroupColumns(out, kFunctionGroups, m_Columns);
  out << "\n\"Call Pair\": ";
  writeColumns(out, kCallPairColumns, sizeof kCallPairColumns / sizeof kCallPairColumns[0], true);
  writeGroupColumns(out, kCallPairGroups, m_Columns);
  out << "\"Call Site\"(width 60, sort, bigint);\n\n";
}

std::uint32_t HPPerfSerializer::headerMetricCount() {
  // With no buffer the stream fails at once and output goes nowhere; only the widths are kept.
  std::ostream discard(nullptr);
  m_Measuring = true;
  // Starts from the largest declared metric count, at least 1; the measuring pass then raises it
  // to the widest group actually written.
  m_Widest = 1;
  for (const auto& entry : m_Units) {
    m_Widest = std::max<std::uint32_t>(m_Widest, static_cast<std::uint32_t>(std::max(entry.second->m_MetricCount, 1)));
  }
  writeUnits(discard);
  m_Measuring = false;
  return m_Widest;
}

void HPPerfSerializer::error(const char* text) {
  if (!m_Measuring) hierarchicalSerializerLog().Get(text, logERROR);
}

void HPPerfSerializer::finishGroup(std::ostream& out, std::uint32_t cells, const char* padding) {
  if (m_Measuring) {
    m_Widest = std::max(m_Widest, cells);
    return;
  }
  // Pads up to m_Columns so every row matches the header's cell count; a group that is already
  // that wide or wider gets no padding.
  for (; cells < m_Columns; ++cells) writeCell(out, padding);
}

void HPPerfSerializer::writeValueGroup(std::ostream& out, const PerfValue& v) {
  writeNumber(out, v.time);
  // The time is the first cell; each marked kind present then adds all its values, in
  // kWrittenKinds order.
  std::uint32_t cells = 1;
  for (char kind : kWrittenKinds) {
    if (!isMarked(m_Kinds, kind)) continue;
    const auto values = v.metrics.find(kind);
    if (values == v.metrics.end()) continue;
    for (std::uint32_t value : values->second) writeNumber(out, value);
    cells += static_cast<std::uint32_t>(values->second.size());
  }
  finishGroup(out, cells, "0");
}

void HPPerfSerializer::writePercentageGroup(std::ostream& out, const PerfValue& v, const PerfValue& base) {
  writeCell(out, percentage(v.time, base.time));
  std::uint32_t cells = 1;
  for (char kind : kWrittenKinds) {
    if (!isMarked(m_Kinds, kind)) continue;
    const auto values = v.metrics.find(kind);
    const auto bases = base.metrics.find(kind);
    if (values == v.metrics.end() || bases == base.metrics.end()) continue;
    // Only positions present in both the value and the base are written, e.g. 3 values against 2
    // bases give 2 percentages.
    const std::size_t n = std::min(values->second.size(), bases->second.size());
    for (std::size_t i = 0; i < n; ++i) writeCell(out, percentage(values->second[i], bases->second[i]));
    cells += static_cast<std::uint32_t>(n);
  }
  finishGroup(out, cells, "0.00");
}

void HPPerfSerializer::writeStatistics(std::ostream& out, PerfStats& stats) {
  // The average is total over count; when its time falls outside min and max, the whole min or max
  // value replaces it. With count 0 the stored average stays unchanged.
  if (stats.count != 0) {
    stats.avg.time = stats.total.time / stats.count;
    stats.avg.metrics = mergePerfMetrics(stats.avg.metrics, stats.total.metrics, stats.count, Divide);
    if (stats.avg.time < stats.min.time) {
      stats.avg = stats.min;
    } else if (stats.avg.time > stats.max.time) {
      stats.avg = stats.max;
    }
  }
  writeNumber(out, stats.total.time);
  writeNumber(out, stats.min.time);
  writeNumber(out, stats.max.time);
  writeNumber(out, stats.avg.time);
}

void HPPerfSerializer::writeData(std::ostream& out, ContextPtr context, MetricKinds metricKinds) {
  if (!context) {
    Log& log = hierarchicalSerializerLog();
    if (!m_Measuring && log.isEnabled(logDEBUG)) log.Get("[HPPerfSerializer][writeData] context == NULL", logDEBUG);
    return;
  }
  m_Kinds = std::move(metricKinds);
  writeContextStart(out, *context);
  HPStatistics& statistics = context->m_Statistics;
  std::map<std::uint32_t, PerfRecord>& functions = statistics.functions;

  // Summed here only, from fresh, so that a second pass over the same context gives the same totals.
  context->m_TotalCalls = 0;
  context->m_TotalExclusive = statistics.fresh();
  for (const auto& entry : functions) {
    if (entry.second.id == 0) continue;
    context->m_TotalCalls += entry.second.exclusive.count;
    addPerfValue(context->m_TotalExclusive, entry.second.exclusive.total);
  }

  for (auto& entry : functions) {
    if (entry.second.id == 0) continue;
    // A missing provider ends the context right after its heading, with no blank line and no
    // call-pair blocks.
    if (!context->m_InstructionProvider) {
      error("Invalid instruction provider");
      return;
    }
    const ov_sym_service::Procedure procedure = context->m_InstructionProvider->getProcedureById(entry.second.id);
    // Only functions the provider resolves get a row; writeFunctionRow also stores the map key
    // into record.id.
    if (isKnownProcedure(procedure)) writeFunctionRow(out, *context, entry.second, entry.first, procedure);
  }
  out << '\n';

  for (auto& entry : functions) {
    // calleeTime is the summed inclusive time of every call this function makes, which
    // writeCallPairRow uses as the caller-side base.
    PerfValue calleeTime = statistics.fresh();
    for (const auto& pair : entry.second.callPairs) addPerfValue(calleeTime, pair.second.inclusive.total);
    entry.second.calleeTime = std::move(calleeTime);
  }

  // Looking records up may add empty ones; a map keeps its iterators, and added ones get their block too.
  for (auto& entry : functions) {
    const std::uint32_t key = entry.first;
    if (key == 0) continue;
    // Block labels are key + 1, matching the "(link key + 1)" of the function row.
    out << '*' << key + 1 << '\n';
    // Incoming pairs come from callers, which maps call site to caller id; the call site line is
    // written even when the caller has no matching pair.
    for (const auto& caller : entry.second.callers) {
      PerfRecord& callerRecord = statistics.recordOf(caller.second);
      const auto pair = callerRecord.callPairs.find(CallPairKey(caller.first, key));
      if (pair != callerRecord.callPairs.end()) writeCallPairRow(out, *context, pair->second);
      writeCallSite(out, caller.first);
    }
    for (auto& pair : entry.second.callPairs) {
      if (pair.first.second == key) continue;  // a self-recursive pair is listed among the incoming ones only
      writeCallPairRow(out, *context, pair.second);
      writeCallSite(out, pair.first.first);
    }
    out << '\n';
  }
}

void HPPerfSerializer::writeFunctionRow(std::ostream& out, HierarchicalProcessor::CoreContext& context,
                                        PerfRecord& record, std::uint32_t key,
                                        const ov_sym_service::Procedure& procedure) {
  record.id = key;
  // The call count is the exclusive count; inclusive percent is taken of the context's elapsed
  // time, and exclusive percent of the summed exclusive time.
  out << "\"Function\": \"" << displayName(procedure) << "\"(link " << key + 1 << "); ";
  writeNumber(out, record.exclusive.count);
  writeStatistics(out, record.inclusive);
  writeCell(out, percentage(record.inclusive.total.time, context.m_Elapsed.time));
  writeStatistics(out, record.exclusive);
  writeCell(out, percentage(record.exclusive.total.time, context.m_TotalExclusive.time));
  writeCell(out, percentage(record.exclusive.count, context.m_TotalCalls));
  writeNumber(out, procedure->get_size());
  writeValueGroup(out, record.inclusive.total);
  writeValueGroup(out, record.inclusive.total);
  writeValueGroup(out, record.inclusive.min);
  writeValueGroup(out, record.inclusive.max);
  writeValueGroup(out, record.inclusive.avg);
  writePercentageGroup(out, record.inclusive.total, context.m_Elapsed);
  writeValueGroup(out, record.exclusive.total);
  writeValueGroup(out, record.exclusive.min);
  writeValueGroup(out, record.exclusive.max);
  writeValueGroup(out, record.exclusive.avg);
  writePercentageGroup(out, record.exclusive.total, context.m_Elapsed);
  out << '\n';
}

void HPPerfSerializer::writeCallPairRow(std::ostream& out, HierarchicalProcessor::CoreContext& context,
                                        PerfRecord& pair) {
  if (!context.m_InstructionProvider) {
    error("Invalid context or instruction provider");
    return;
  }
  const ov_sym_service::Procedure caller = context.m_InstructionProvider->getProcedureById(pair.id);
  const ov_sym_service::Procedure callee = context.m_InstructionProvider->getProcedureById(pair.calleeId);
  // A pair whose caller or callee is unknown writes nothing, not even its row label.
  if (!caller || !callee) return;
  HPStatistics& statistics = context.m_Statistics;
  const PerfValue callerCalleeTime = statistics.recordOf(pair.id).calleeTime;
  const PerfValue calleeInclusive = statistics.recordOf(pair.calleeId).inclusive.total;
  out << "\"Call Pair\": ";
  writeCell(out, displayName(caller));
  writeCell(out, displayName(callee));
  writeNumber(out, pair.inclusive.count);
  writeStatistics(out, pair.inclusive);
  // Percent Callee divides by the callee's total inclusive time, and Percent Caller by all the
  // time the caller spent in callees; e.g. 30 of 120 gives "25.00".
  writeCell(out, percentage(pair.inclusive.total.time, calleeInclusive.time));
  writeCell(out, percentage(pair.inclusive.total.time, callerCalleeTime.time));
  writeValueGroup(out, pair.inclusive.total);
  writeValueGroup(out, pair.inclusive.min);
  writeValueGroup(out, pair.inclusive.max);
  writeValueGroup(out, pair.inclusive.avg);
  writePercentageGroup(out, pair.inclusive.total, calleeInclusive);
  writePercentageGroup(out, pair.inclusive.total, callerCalleeTime);
}

}  // namespace vexaov
