/*
 * Provides the shared report writing for the hierarchical serializers. save writes nothing when
 * there are no units or the file cannot be opened; otherwise it takes the metric count, writes the
 * subclass header, and passes each unit's contexts from contextsById to writeData. Shared helpers
 * write the preamble chosen by OS kind, context headings, display names, percentages and column
 * lists. HPCallSerializer writes the call tree as one row per node, walking node indexes
 * depth-first from the root node 0.
 */
#include "processors/HPSerializer.h"

#include <cstdio>
#include <fstream>

namespace vexaov {

Log& hierarchicalSerializerLog() {
  // A function-local static, so one logger is created on first use.
  static Log log("vexaov.hierarchical.serializer");
  return log;
}

void HPSerializer::save(const std::string& path) {
  // An empty unit map writes no file at all, not even a header; headerMetricCount depends on this,
  // since it reads the first unit.
  if (m_Units.empty()) return;
  const std::uint32_t metricCount = headerMetricCount();
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (!out.is_open()) return;
  writeHeader(out, metricCount);
  writeUnits(out);
}

std::uint32_t HPSerializer::headerMetricCount() {
  // The first unit in map order sets the count for all units.
  return static_cast<std::uint32_t>(m_Units.begin()->second->m_MetricCount);
}

void HPSerializer::writeUnits(std::ostream& out) {
  for (const auto& entry : m_Units) {
    HierarchicalProcessor::InternalData& unit = *entry.second;
    // Units without contexts get no heading.
    if (unit.contexts().empty()) continue;
    out << "# " << unit.name() << "\n\n";
    for (const ContextPtr& context : unit.contextsById()) writeData(out, context, unit.m_MetricKinds);
  }
}

void HPSerializer::writeHeaderStart(std::ostream& out, const char* ubootText) const {
  out << "**2\n";
  // Kind 1 writes the subclass's own U-Boot spelling, kind 0 writes an empty line, and any other
  // kind writes nothing before "**Lines".
  switch (m_OsKind) {
    case 0:
      out << "\n\n";
      break;
    case 1:
      out << ubootText << "\n\n";
      break;
    case 2:
      out << "Linux User Space\n\n";
      break;
    case 3:
      out << "Linux Kernel Space\n\n";
      break;
    case 4:
      out << "Linux System\n\n";
      break;
    default:
      break;
  }
  out << "**Lines\n\n";
}

void HPSerializer::writeContextStart(std::ostream& out, const HierarchicalProcessor::CoreContext& context) {
  // Id -1 marks the default context; other ids are printed unsigned, and the "Unknown PID" name is
  // left out.
  if (context.m_Id == -1) {
    out << "## Default Context";
  } else {
    out << "## Context " << static_cast<std::uint32_t>(context.m_Id);
    if (!context.m_Name.empty() && context.m_Name != "Unknown PID") out << " / " << context.m_Name;
  }
  out << "\n\n**Data\n\n*0\n";
}

std::string HPSerializer::displayName(const ov_sym_service::Procedure& procedure) {
  std::string name = procedure->get_name();
  return name == "Unknown" ? "<no debug info>" : name;
}

std::string HPSerializer::percentage(std::uint64_t a, std::uint64_t b) {
  // A zero numerator or denominator gives "0.00" without dividing; otherwise the result has two
  // decimals, e.g. 1 of 3 gives "33.33".
  if (a == 0 || b == 0) return "0.00";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(a) / static_cast<double>(b) * 100.0);
  return text;
}

void HPSerializer::writeColumns(std::ostream& out, const ReportColumn* columns, std::size_t count, bool closeLast) {
  for (std::size_t i = 0; i < count; ++i) {
    out << '"' << columns[i].name << "\"(width " << columns[i].width << ", sort, " << columns[i].type << ')';
    // When closeLast is true the last column also ends with "; " so that group columns can follow;
    // HPCallSerializer passes false.
    if (closeLast || i + 1 < count) out << "; ";
  }
}

namespace {

const ReportColumn kCallTreeColumns[] = {
    {"Caller ID", 70, "int"},
    {"Caller Function ID", 70, "int"},
    {"Caller Name", 200, "string"},
    {"Call Site", 70, "bigint"},
    {"Callee ID", 70, "int"},
    {"Callee Function ID", 70, "int"},
    {"Callee Name", 200, "string"},
    {"Number of calls", 80, "int"},
    {"Source File Path", 2056, "string"},
    {"Line Number", 60, "int"},
    {"%% Total calls of parent", 60, "float"},
    {"%% Total times it was called", 60, "float"},
    {"Max Call Stack", 10, "string"},
    {"Max Size Stack", 10, "string"},
    {"Inclusive Time", 70, "float"},
    {"Grayed Out", 10, "string"},
};

}  // namespace

void HPCallSerializer::writeHeader(std::ostream& out, std::uint32_t) {
  writeHeaderStart(out, "U-Boot");
  out << "\"Call Pair\": ";
  writeColumns(out, kCallTreeColumns, sizeof kCallTreeColumns / sizeof kCallTreeColumns[0], false);
  out << "\n\n\n";
}

void HPCallSerializer::writeData(std::ostream& out, ContextPtr context, MetricKinds) {
  Log& log = hierarchicalSerializerLog();
  if (!context) {
    if (log.isEnabled(logDEBUG)) log.Get("[HPCallSerializer][writeData] context == NULL", logDEBUG);
    return;
  }
  writeContextStart(out, *context);
  const std::vector<CallStat>& nodes = context->m_Statistics.nodes;
  if (!context->m_InstructionProvider) {
    // Without a provider, only a tree whose root has no children passes without an error;
    // nodes.front() needs at least the root node.
    if (!nodes.front().children.empty()) log.Get("Invalid context or instruction provider", logERROR);
    out << '\n';
    return;
  }
  // Node indexes only: writing a row may look up records, never nodes, but an index stays right whatever moves.
  std::vector<std::uint32_t> pending;
  // Children are pushed in reverse, so popping visits them in their stored order and the walk
  // stays depth-first preorder.
  const auto pushChildren = [&](std::uint32_t index) {
    const auto& children = nodes[index].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(child->second);
  };
  pushChildren(0);
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    // Index 0 is the root and never gets a row, and an index past the end is skipped.
    if (index == 0 || index >= nodes.size()) {
      if (log.isEnabled(logDEBUG)) log.Get("NULL callStatPtr", logDEBUG);
      continue;
    }
    // A node whose row cannot be written drops its whole subtree.
    if (writeRow(out, *context, index)) pushChildren(index);
  }
  out << '\n';
}

bool HPCallSerializer::writeRow(std::ostream& out, HierarchicalProcessor::CoreContext& context,
                                std::uint32_t nodeIndex) {
  Log& log = hierarchicalSerializerLog();
  HPStatistics& statistics = context.m_Statistics;
  const CallStat& node = statistics.nodes[nodeIndex];
  const InstructionProvider& provider = *context.m_InstructionProvider;
  // A child of the root has no calling procedure: its caller cells are fixed.
  const bool fromStart = node.parent == 0;
  ov_sym_service::Procedure caller;
  if (!fromStart) {
    caller = provider.getProcedureById(node.caller);
    if (!caller) {
      if (log.isEnabled(logDEBUG)) log.Get("Cannot find source function in function map", logDEBUG);
      return false;
    }
  }
  const ov_sym_service::Procedure callee = provider.getProcedureById(node.callee);
  if (!callee) {
    if (log.isEnabled(logDEBUG)) log.Get("Cannot find destination function in function map", logDEBUG);
    return false;
  }
  const CallStat& parent = statistics.nodes[node.parent];
  // Calls of this node and its siblings together form the base for "% Total calls of parent"; e.g.
  // 2 of 8 gives "25.00".
  std::uint64_t siblingCalls = 0;
  for (const auto& sibling : parent.children) siblingCalls += statistics.nodes[sibling.second].exclusive.count;
  const PerfRecord& calleeRecord = statistics.recordOf(node.callee);
  const ov_sym_service::SourceLocation location = callee->source_location();

  out << "\"Call Pair\": ";
  if (fromStart) {
    out << "\"0\"; \"0\"; \"<START>\"; \"0\"; ";
  } else {
    writeNumber(out, parent.id);
    writeNumber(out, node.caller);
    writeCell(out, displayName(caller));
    writeNumber(out, node.callSite);
  }
  writeNumber(out, node.id);
  writeNumber(out, node.callee);
  writeCell(out, displayName(callee));
  writeNumber(out, node.exclusive.count);
  writeCell(out, location.file);
  writeNumber(out, static_cast<std::uint32_t>(location.line));
  writeCell(out, percentage(node.exclusive.count, siblingCalls));
  // This node's calls as a share of all recorded calls of the callee function.
  writeCell(out, percentage(node.exclusive.count, calleeRecord.exclusive.count));
  writeCell(out, node.onMaxCallStack ? "true" : "false");
  writeCell(out, node.onMaxSizeStack ? "true" : "false");
  writeNumber(out, calleeRecord.inclusive.total.time);
  writeCell(out, "false");
  out << '\n';
  return true;
}

}  // namespace vexaov
