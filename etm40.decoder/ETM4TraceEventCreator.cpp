/*
 * Implements ETM4TraceEventCreator: each slot turns one packet or committed element into the
 * context's pending event. Most slots go through prepare, which calls begin to check the context
 * and hand the pending event to the list, then sets kind and text, stamps identifiers through
 * identify, optionally sets the key, and clears suppressed. identify caches the hardware context
 * ID in the context's memo so findSourceCfg runs once per memo. nextKey hands out exception keys
 * from a counter shared by the exception and exception-return slots. The data slots fill their
 * extra fields only after prepare has left an unsuppressed event.
 */
#include <cstdio>

#include "analysisdata/TraceEvents.h"
#include "etm40.decoder/ETM4AtomWalk.h"
#include "etm40.decoder/ETM4Config.h"
#include "etm40.decoder/ETM4EventCollection.h"
#include "etm40.decoder/ETM4Log.h"
#include "etm40.decoder/ETM4Strategy.h"
#include "etm40.decoder/ETM4Tables.h"

namespace ETM4_0 {
namespace {

// Event kind codes written to TmpTraceEvent::kind; the text slots use kKindInfo and the
// unknown-packet slot uses kKindError.
constexpr int kKindInfo = 1, kKindError = 3, kKindSoftwareContext = 8, kKindDataAddress = 9, kKindDataValue = 10;

const char* traceWord(bool dataTrace) { return dataTrace ? "Data Trace" : "Instruction Trace"; }

// Steps 1 to 3 of every event-creating slot: checks, then the pending event is handed over. Null when the slot
// must stop.
TmpTraceEvent* begin(const ContextPtr& context, EventList& events) {
  // When the check fails nothing is handed over and no field is written; begin also yields null
  // when the context holds no pending event.
  if (!contextUsable(context.get())) return nullptr;
  putTraceEventInVector(context.get(), events);
  return context->tmpEvent.get();
}

}  // namespace

// Writes source and software-context IDs from the context, then the hardware context ID from the
// memo; a null slot name stops the missing-configuration log from being written.
void identify(const ETM4_0DecoderContext& context, TmpTraceEvent& e, const char* slot) {
  e.sourceId = context.currentSourceId;
  e.softwareContextId = context.currentContextId;
  // Every event asks: the answer is kept until the source configurations change.
  SourceCfgMemo& memo = context.sourceCfgMemo;
  // When no configuration is found, hardware stays 0 and `found` stays false, so every later event
  // with a slot name logs the error again without searching again.
  if (!memo.known) {
    const auto cfg = findSourceCfg(context);
    memo.found = cfg != nullptr;
    memo.hardware = 0;
    if (cfg) cfg->getProperty(PropertyHardwareContext, memo.hardware);
    memo.known = true;
  }
  if (!memo.found && slot) etmLog().Get(std::string("[") + slot + "] Invalid TraceConfiguration", vexaov::logERROR);
  e.hardwareContextId = memo.hardware;
}

namespace {

// The common frame: kind and text, identifiers, key (kept when `key` is nullptr), and prepared.
void prepare(const ContextPtr& context, EventList& events, const char* slot, int kind, const std::string& text,
             const int* key) {
  TmpTraceEvent* e = begin(context, events);
  if (!e) return;
  e->kind = kind;
  e->text = text;
  identify(*context, *e, slot);
  if (key) e->key = *key;
  e->suppressed = false;
}

const int kNoKey = -1;

}  // namespace

// Returns the current key, then advances the counter modulo exceptionKeyModulus: with a modulus of
// 4, successive calls give 0, 1, 2, 3, 0.
std::uint32_t nextKey(ETM4_0DecoderContext& context) {
  const std::uint32_t key = context.exceptionKeyCounter;
  context.exceptionKeyCounter = (context.exceptionKeyCounter + 1) % context.exceptionKeyModulus;
  return key;
}

// A source name missing from sourceIds falls back to ATB ID 0, so it may still find the
// configuration stored under ID 0.
std::shared_ptr<TraceSourceCfg> findSourceCfg(const ETM4_0DecoderContext& context) {
  auto name = context.sourceIds.find(context.sourceName);
  const std::uint32_t atbId = name == context.sourceIds.end() ? 0 : static_cast<std::uint32_t>(name->second);
  auto it = context.sourceConfigs.find(atbId);
  return it == context.sourceConfigs.end() ? nullptr : it->second;
}

// Passing nullptr as key leaves the event's key as it was; the other text slots pass kNoKey to
// mark it as having none.
void ETM4TraceEventCreator::createInfoEvent(const ContextPtr& c, EventList& events, const std::string& text) {
  prepare(c, events, "createInfoEvent", kKindInfo, text, nullptr);
}

void ETM4TraceEventCreator::createInfoEventforETMSync(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforETMSync", kKindInfo, "SYNC packet - ETM", &kNoKey);
}

// No slot name is given, so a missing source configuration is not logged for this event.
void ETM4TraceEventCreator::createInfoEventforDrop(const ContextPtr& c, std::uint8_t value, EventList& events,
                                                   bool dataTrace) {
  prepare(c, events, nullptr, kKindInfo,
          std::string("Drop packet due to missing SYNC before it - ETM ") + traceWord(dataTrace) + " - val=0x" +
              hexText(value),
          &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforDiscard(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforDiscard", kKindInfo, "Discard packet - ETM -> trace becomes inactive", &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforOverflow(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforOverflow", kKindInfo, "Overflow packet - ETM -> trace gap", &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforTraceOn(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforTraceOn", kKindInfo,
          "Trace On packet - ETM -> start tracing after a (possible) trace gap", &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforTest(const ContextPtr& c, EventList& events, const std::string& text) {
  prepare(c, events, "createInfoEventforTest", kKindInfo, text, &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforEvent(const ContextPtr& c, EventList& events, std::uint8_t mask) {
  // Mask 0xFF gets a fixed data-trace text; every other mask is shown in hex.
  prepare(c, events, "createInfoEventforEvent", kKindInfo,
          mask == 0xFF ? std::string("Data Trace Event number 0 occured")
                       : "Event packet - ETM -> event mask = 0x" + hexText(mask),
          &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforContext(const ContextPtr& c, EventList& events, const std::string& text) {
  prepare(c, events, "createInfoEventforContext", kKindInfo, text, &kNoKey);
}

void ETM4TraceEventCreator::createSoftwareContextEventforETMContextID(const ContextPtr& c, EventList& events) {
  // Writes the kind and source before checking the data set; identify runs only after the software
  // context is known.
  TmpTraceEvent* e = begin(c, events);
  if (!e) return;
  e->kind = kKindSoftwareContext;
  e->sourceId = c->currentSourceId;
  if (!c->traceDataSet) {
    etmLog().Get("[createSoftwareContextEventforETMContextID] Invalid TraceSataSet", vexaov::logERROR);
    return;
  }
  auto software = c->traceDataSet->getSoftwareContext(c->currentContextId);
  // A context ID the data set does not know yet is created with that ID and added, so later
  // lookups of the same ID find it.
  if (!software) {
    software = vexaov::createTraceSoftwareContext(static_cast<int>(c->currentContextId), "", 0, -1);
    c->traceDataSet->addSoftwareContext(software);
  }
  identify(*c, *e, nullptr);
  // Must come after identify, which wrote currentContextId into the same field; this replaces it
  // with the data set's own ID for the context.
  e->softwareContextId = static_cast<std::uint32_t>(software->getId());
  e->suppressed = false;
}

void ETM4TraceEventCreator::createInfoEventforExceptionReturn(const ContextPtr& c, EventList& events) {
  // A null context is still passed to prepare so begin decides the outcome; no key is drawn.
  if (!c) return prepare(c, events, nullptr, 0, std::string(), nullptr);
  int key = kNoKey;
  // Only M7 and M33 cores with keys enabled draw a key, so on other cores an exception return
  // leaves the shared counter unchanged.
  if ((c->coreKind == CoreM7Kind || c->coreKind == CoreM33Kind) && c->exceptionKeysEnabled)
    key = static_cast<int>(nextKey(*c));
  prepare(c, events, "createInfoEventforExceptionReturn", kKindInfo, "Exception Return - ETM", &key);
}

void ETM4TraceEventCreator::createAsmProgTraceEventforETMAtom(const ContextPtr& c, std::uint32_t pattern,
                                                              std::uint32_t count, EventList& events) {
  if (!c) {
    etmLog().Get("Invalid decoder context", vexaov::logERROR);
    return;
  }
  // walkAtoms builds the linear and branch events itself; this slot only rejects a null context
  // and logs it.
  walkAtoms(*c, pattern, count, events);
}

void ETM4TraceEventCreator::createInfoEventforException(const ContextPtr& c, EventList& events,
                                                        const std::string& text) {
  if (!c) return prepare(c, events, nullptr, 0, std::string(), nullptr);
  // The counter advances on every exception even when keys are off, so the key it yields after
  // keys are enabled reflects all exceptions seen before.
  const std::uint32_t counter = nextKey(*c);
  const int key = c->exceptionKeysEnabled ? static_cast<int>(counter) : kNoKey;
  prepare(c, events, "createInfoEventforException", kKindInfo, text, &key);
}

void ETM4TraceEventCreator::createInfoEventforUnknown(const ContextPtr& c, std::uint8_t value, EventList& events,
                                                      bool dataTrace) {
  TmpTraceEvent* e = begin(c, events);
  if (!e) return;
  e->kind = kKindError;
  // This slot writes errorText with an error kind instead of text, clears errorType and errorCode,
  // and gives no slot name, so no missing-configuration log is written.
  e->errorText =
      std::string("UNKNOWN packet found while decoding - ETM ") + traceWord(dataTrace) + " - val=0x" + hexText(value);
  identify(*c, *e, nullptr);
  e->errorType = 0;
  e->errorCode = 0;
  e->suppressed = false;
}

void ETM4TraceEventCreator::createInfoEventforFunctionReturn(const ContextPtr& c, EventList& events) {
  prepare(c, events, nullptr, kKindInfo, "Function return", &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforNDataSyncMarker(const ContextPtr& c, EventList& events,
                                                              std::uint8_t number, bool dataTrace) {
  prepare(c, events, "createInfoEventforNDataSyncMarker", kKindInfo,
          std::string(traceWord(dataTrace)) + " Numbered Data SYNC Marker - NUM: " + std::to_string(number), &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforDataSyncMarker(const ContextPtr& c, EventList& events, bool dataTrace) {
  prepare(c, events, "createInfoEventforDataSyncMarker", kKindInfo,
          std::string(traceWord(dataTrace)) + " Unnumbered Data SYNC Marker ", &kNoKey);
}

void ETM4TraceEventCreator::createInfoEventforDataValue(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforDataValue", kKindDataValue, "Data Value packet", nullptr);
  // Data fields are added only when a pending event exists and is not marked suppressed; the key
  // passed was nullptr, so the earlier key stays.
  if (!c || !c->tmpEvent || c->tmpEvent->suppressed) return;
  c->tmpEvent->dataValue = c->dataValueWord;
  c->tmpEvent->dataWord = c->dataValueSlot;
}

void ETM4TraceEventCreator::createInfoEventforDataAddress(const ContextPtr& c, EventList& events) {
  prepare(c, events, "createInfoEventforDataAddress", kKindDataAddress, "Data Address packet", nullptr);
  if (!c || !c->tmpEvent || c->tmpEvent->suppressed) return;
  TmpTraceEvent& e = *c->tmpEvent;
  e.dataIndex = c->dataTransferIndex;
  // A missing address is written as all ones, and the flag is cleared right after, so it applies
  // to only one Data Address event.
  e.dataAddress = c->dataAddressMissing ? ~std::uint64_t(0) : c->dataAddress;
  e.bigEndian = c->dataBigEndian;
  e.dataWord = c->dataKey;
  // Unlike the text slots, the key here comes from the context's data address slot, truncated to
  // the signed key field.
  e.key = static_cast<std::int32_t>(c->dataAddressSlot);
  c->dataAddressMissing = false;
}

}  // namespace ETM4_0
