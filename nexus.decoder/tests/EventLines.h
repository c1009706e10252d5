// One line per event with every value an analyzer decides: addresses, sizes, value words, context ids, texts and
// the TQPU event fields. Program-flow events keep their short form.
#pragma once
#include <string>
#include <vector>

#include "analysisdata/TQPUEvents.h"
#include "nexus.decoder/tests/ScriptedExecutable.h"

namespace nexus_test {

inline std::string wordsText(const std::vector<std::uint64_t>& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) text += (i ? "," : "") + hexText(words[i]);
  return text + "]";
}

// "Write 0x1000 s2 [0x3c2]", "Custom [[0x5],[0xabcd]] ''", "Signal: IAC1 Watchpoint", "Software 7",
// "Error 0 0x4: text", "Accelerator Call 0x3 0x1040 n1", "Task Allocate 0x2000 n1 w0x...", "Order scope 0x48 0x1:
// text", "Grant 0x6: text", "TQPU Info: text", "Task State [[...]]".
inline std::string line(const vexaov::TraceEvent& event) {
  using namespace vexaov;
  if (auto* e = dynamic_cast<const TQPUInfoEvent*>(&event)) return "TQPU Info: " + e->getText();
  if (auto* e = dynamic_cast<const TQPUOrderScopeEvent*>(&event))
    return "Order scope " + hexText(e->getCode()) + " " + hexText(e->getOrderScope()) + ": " + e->getText();
  if (auto* e = dynamic_cast<const TQPUAcceleratorGrantEvent*>(&event))
    return "Grant " + hexText(e->getAcceleratorId()) + ": " + e->getText();
  if (auto* e = dynamic_cast<const TQPUAcceleratorCallEvent*>(&event))
    return "Accelerator Call " + hexText(e->getCallFlags()) + " " + hexText(e->getAddress()) + " n" +
           std::to_string(e->getExecHistory().size());
  if (auto* e = dynamic_cast<const TQPUTaskAllocateEvent*>(&event))
    return "Task Allocate " + hexText(e->getAddress()) + " n" + std::to_string(e->getExecHistory().size()) + " w" +
           hexText(e->getAllocationWord());
  if (auto* e = dynamic_cast<const TQPUTaskExecuteEvent*>(&event))
    return "Task Execute " + hexText(e->getAddress()) + " n" + std::to_string(e->getExecHistory().size());
  if (auto* e = dynamic_cast<const AsmDataTraceEvent*>(&event))
    return std::string(dynamic_cast<const AsmDataWriteEvent*>(&event) ? "Write " : "Read ") +
           hexText(e->getAddress()) + " s" + std::to_string(e->getSize()) + " " + wordsText(e->getValueWords());
  if (auto* e = dynamic_cast<const SignalEvent*>(&event)) return "Signal: " + e->getName();
  if (auto* e = dynamic_cast<const SoftwareContextEvent*>(&event)) return "Software " + std::to_string(e->getContextId());
  if (auto* e = dynamic_cast<const HardwareContextEvent*>(&event)) return "Hardware " + hexText(e->getContextId());
  if (auto* e = dynamic_cast<const CustomEvent*>(&event)) {
    std::string text = e->getTypeName() + " [";
    for (std::size_t i = 0; i < e->getValues().size(); ++i) text += (i ? "," : "") + wordsText(e->getValues()[i]);
    return text + "] '" + e->getName() + "'";
  }
  if (auto* e = dynamic_cast<const ErrorEvent*>(&event))
    return "Error " + std::to_string(e->getErrorType()) + " " + hexText(e->getErrorCode()) + ": " + e->getText();
  return describe(event);
}

inline std::vector<std::string> lines(const Nexus::EventList& events) {
  std::vector<std::string> out;
  for (const auto& event : events) out.push_back(line(*event));
  return out;
}

// The decoder rig, describing its events in full.
struct LineRig : Rig {
  using Rig::Rig;
  std::vector<std::string> runLines(const std::vector<std::shared_ptr<vexaov::NexusMessage>>& messages) {
    run(messages);
    return lines(events);
  }
};

inline bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The event number (top 8 bits) and message index (low 56 bits) of an event's timestamp word.
inline unsigned eventNumber(const vexaov::TraceEvent& event) { return unsigned(event.getTimestamp() >> 56); }
inline std::uint64_t messageIndex(const vexaov::TraceEvent& event) {
  return event.getTimestamp() & 0x00FFFFFFFFFFFFFFull;
}

}  // namespace nexus_test
