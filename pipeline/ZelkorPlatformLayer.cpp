/*
 * Runs a whole decoding pass: run opens the inputs and the output, feeds each input to
 * processStream, then drains the decoders and checks the output. processStream reads each input in
 * chunks and unformats each chunk into pieces, one source each. It parses the pieces of parsed
 * sources into messages and decodes every piece into events. The events then go to the processors
 * and are exported as rows. Property reads, unformatting, parsing, decoding and exporting all go
 * through the inner stages of the decorator chain, and the outcome is kept in m_LastRunResult.
 */
#include "pipeline/ZelkorPlatformLayer.h"

#include <chrono>
#include <iomanip>
#include <iostream>
#include <vector>

#include "common/Exception.h"
#include "pipeline/BackgroundFileBuffer.h"
#include "pipeline/ZelkorProperty.h"
#include "pipeline/ZelkorStatus.h"

namespace zelkor {
namespace {

void reportMissingInput(const std::string& path) {
  std::cerr << std::endl << "File `" << path << "` not found." << std::endl;
}

}  // namespace

// Each early return leaves its own RunResult; the output checks at the end can still turn RunOk or
// RunAborted into RunOutputFailed.
void ZelkorPlatformLayer::run(bool bigEndian, std::uint32_t exportMode) {
  m_LastRunResult = RunOk;
  // initialize must succeed before any input or output is opened; a non-zero status is printed
  // through reportStatus.
  const int status = initialize();
  if (status != 0) {
    reportStatus(status, "creating the Unformatter");
    m_LastRunResult = RunNoUnformatter;
    return;
  }

  // The inputs are opened before the output is created, so a mistyped input never truncates an old output.
  std::vector<std::shared_ptr<ZelkorInputStream>> inputs;
  bool fromFiles = false;
  getBoolProperty(ZelkorProperty::InputFromFiles, fromFiles);
  if (fromFiles) {
    std::string ubootPath, inputPath, mainName;
    getStringProperty(ZelkorProperty::UBootStage2File, ubootPath);
    // When a U-Boot stage 2 trace is given it is decoded first, and the main input gets a display
    // name that tells the two apart; otherwise the main input's name is empty.
    if (!ubootPath.empty()) {
      auto uboot = std::make_shared<ZelkorFileInputStream>(ubootPath, "U-Boot trace before code relocation");
      if (uboot->failed()) {
        reportMissingInput(ubootPath);
        m_LastRunResult = RunInputMissing;
        return;
      }
      inputs.push_back(uboot);
      mainName = "U-Boot trace after code relocation";
    }
    getStringProperty(ZelkorProperty::InputFile, inputPath);
    auto input = std::make_shared<ZelkorFileInputStream>(inputPath, mainName);
    if (input->failed()) {
      reportMissingInput(inputPath);
      m_LastRunResult = RunInputMissing;
      return;
    }
    inputs.push_back(input);
  } else {
    std::uint64_t length = 0, address = 0;
    getUIntProperty(ZelkorProperty::InputBufferLength, length);
    // The address arrives as a number and becomes a pointer; the memory is not copied, so it must
    // stay valid for the whole run.
    getPointerProperty(ZelkorProperty::InputBufferAddress, &address);
    inputs.push_back(std::make_shared<ZelkorBufferInputStream>(
        reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)), length, ""));
  }

  bool toFile = false, enabled = false;
  getBoolProperty(ZelkorProperty::OutputToFile, toFile);
  getBoolProperty(ZelkorProperty::OutputEnabled, enabled);
  // The rows file is written on a thread of its own while the next rows are made.
  BackgroundFileBuffer outputBuffer;
  std::ostream outputFile(&outputBuffer);
  std::string outputPath;
  // Rows go to the file only when output to file and output at all are both on; otherwise standard
  // output is used, and rows are still written only if output is enabled.
  const bool useFile = toFile && enabled;
  if (useFile) {
    getStringProperty(ZelkorProperty::OutputFile, outputPath);
    if (!outputBuffer.open(outputPath)) {
      std::cerr << std::endl << "Unable to open `" << outputPath << "`." << std::endl;
      m_LastRunResult = RunOutputFailed;
      return;
    }
  }

  std::cerr << "Start processing..." << std::endl;
  const auto started = std::chrono::steady_clock::now();
  // This becomes non-zero when any input had a parsed source, which adds "parse, " to the timing
  // line.
  int parsedAny = 0;
  bool aborted = false;
  for (const auto& input : inputs) {
    try {
      parsedAny |= processStream(bigEndian, exportMode, input, useFile ? static_cast<std::ostream&>(outputFile)
                                                                       : static_cast<std::ostream&>(std::cout));
    } catch (const vexaov::Exception& e) {
      std::cerr << "A generic error occurred while processing the trace." << e.getMessage() << std::endl;
      aborted = true;
      m_LastRunResult = RunAborted;
      break;
    }
  }
  // The rows of the batches before an abort are still written.
  if (aborted) flushRows();
  if (!aborted) {
    // The events the decoders still hold are drained only on a complete run, and only after the
    // last input.
    flushDecoders(useFile ? static_cast<std::ostream&>(outputFile) : static_cast<std::ostream&>(std::cout), enabled);
    flushRows();
    // Whole milliseconds are divided by 1000, e.g. 2345 ms prints 2.345 seconds.
    const float seconds =
        static_cast<float>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 started).count()) / 1000.0f;
    std::cerr << "100% Done processing." << std::endl;
    std::cerr << "INFO: Unformat, " << (parsedAny ? "parse, " : "") << "decode and export operations took: " << seconds
              << " seconds" << std::endl;
  }

  if (useFile) {
    // A failed write can show up in close's result or in the stream's state, so both are checked.
    const bool closed = outputBuffer.close();
    if (!closed || outputFile.fail()) {
      std::cerr << "ERROR: Cannot write the output file `" << outputPath << "`." << std::endl;
      m_LastRunResult = RunOutputFailed;
    }
  } else if (enabled) {
    std::cout.flush();
    // Standard output is flushed and checked only when rows were meant to be written to it.
    if (!std::cout) {
      std::cerr << "ERROR: Cannot write the rows to standard output." << std::endl;
      m_LastRunResult = RunOutputFailed;
    }
  }
}

// Events that decoders still held at the end of all input go to the processors and the output like any others.
void ZelkorPlatformLayer::flushDecoders(std::ostream& out, bool enabled) {
  EventList events;
  endOfInput(events);
  // endOfInput fills the list with what the decoders still held; an empty list ends here.
  if (events.empty()) return;
  if (processesEvents()) {
    for (const auto& event : events) processEvents(event);
  }
  // Processors receive the held events even when row output is off.
  if (!enabled) return;
  std::string format;
  getStringProperty(ZelkorProperty::OutputFormat, format);
  exportEvents(events, format, out);
}

int ZelkorPlatformLayer::processStream(bool bigEndian, std::uint32_t exportMode,
                                       std::shared_ptr<ZelkorInputStream> input, std::ostream& out) {
  std::uint64_t chunk = 128;
  getUIntProperty(ZelkorProperty::ChunkSize, chunk);
  // Chunk size falls back to 128 bytes, also when the property is 0, which would otherwise make an
  // empty buffer and reads of nothing.
  if (chunk == 0) chunk = 128;
  std::vector<std::uint8_t> buffer(chunk);
  const std::uint64_t total = input->size();
  std::string format, configurationPath;
  bool enabled = false, toFile = false, progress = false;
  getStringProperty(ZelkorProperty::OutputFormat, format);
  getBoolProperty(ZelkorProperty::OutputEnabled, enabled);
  getBoolProperty(ZelkorProperty::OutputToFile, toFile);
  getBoolProperty(ZelkorProperty::ShowProgress, progress);
  getStringProperty(ZelkorProperty::ConfigurationFile, configurationPath);
  // rows is the given stream only when output to file is on; otherwise it is standard output,
  // whatever stream was passed.
  std::ostream& rows = toFile ? out : std::cout;
  // Without a stage that does anything with them, events are not handed over one by one.
  const bool process = processesEvents();

  // Only the first decoded piece of an input gets the input's display name; later pieces get an
  // empty name.
  bool firstPiece = true;
  std::uint64_t done = 0;
  int result = 0;
  PieceList pieces;
  MessageList messages;
  EventList events;
  do {
    input->read(buffer.data(), static_cast<std::uint32_t>(chunk));
    const std::uint32_t count = input->lastReadCount();
    // Only the count bytes actually read are passed, so a short last chunk carries no stale bytes
    // from the previous one.
    const std::uint32_t flags = unformat(ByteVector(buffer.begin(), buffer.begin() + count), count, pieces);
    // The unformatting error value ends this input without decoding the chunk.
    if (flags == 0x10000000u) break;
    for (auto& piece : pieces) {
      const std::uint8_t atbId = piece.first;
      // Sources the configuration marks as parsed go through parse into messages and are decoded
      // from those; all others are decoded from the raw piece bytes.
      const bool parsed = isParsedSource(atbId, configurationPath);
      if (parsed) {
        // result is set as soon as one piece of a parsed source is met, even when its parse then
        // fails.
        result = 1;
        const int status = parse(atbId, piece.second, bigEndian, messages);
        if (status != 0) {
          reportStatus(status, "");
          // A failed parse drops this piece's messages and skips its decode; since firstPiece is
          // still unchanged, the next piece still gets the input's name.
          messages.clear();
          continue;
        }
      }
      const std::string name = firstPiece ? input->name() : std::string();
      firstPiece = false;
      const bool ok = parsed ? decode(messages, atbId, events, name) : decode(piece.second, atbId, events, name);
      if (ok) {
        if (process) {
          for (const auto& event : events) processEvents(event);
        }
        if (enabled) {
          if (!parsed) {
            exportEvents(events, format, rows);
          } else {
            int status = 0;
            // Parsed sources first try the custom export with the source's description; if that
            // returns false, the plain export is used.
            if (!exportCustom(events, format, exportMode, rows, getSourceInfo(atbId, status)))
              exportEvents(events, format, rows);
          }
        }
      }
      // Both lists are cleared after every piece that reaches this point, so each decode starts on
      // empty lists.
      messages.clear();
      events.clear();
    }
    pieces.clear();
    done += count;
    if (progress && total > 0) {
      // Progress counts the bytes read so far, e.g. 256 of 1024 bytes prints 25.00 %; the 100 %
      // line is left to run.
      const float percent = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
      if (percent < 100.0f) std::cerr << std::fixed << std::setprecision(2) << percent << " %\r";
    }
    // A read that delivers nothing before the end ends this input instead of repeating forever.
    if (count == 0) break;
  } while (done < total);
  return result;
}

}  // namespace zelkor
