/*
 * Writes the coverage report as text lines to one output file by walking the processor's model
 * from the top down. serialize() sets the stall-column switch, writes the header and then each
 * trace source, which writes its contexts. A context writes the summary rows of all its files
 * first, each file row followed by its function rows, and only then the detail sections of those
 * functions. A summary row and its detail section share one number, the procedure id plus one.
 * Sources, contexts, files and functions are copied into ordered maps before writing, so the
 * output follows their keys rather than the containers' order.
 */
#include "processors/CCSerializer.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "processors/CCFiles.h"
#include "processors/CCFunctions.h"
#include "processors/CCInstructions.h"
#include "processors/CCMetrics.h"
#include "processors/CCSourceLine.h"
#include "processors/CodeCoverageProcessor.h"

namespace vexaov {

namespace {

// The twelve columns of File and Function rows; the row builders fill them in this order, starting
// with the name and the address.
constexpr const char* kColumns =
    "\"File/Function\"(width 200, sort); \"Address\"(width 80, sort, bigint); \"Covered ASM %\"(width 100, sort, "
    "float); \"Not Covered ASM %\"(width 100, sort, float); \"Total ASM instructions\"(width 80, sort, int); "
    "\"Covered Source %\"(width 100, sort, float); \"Partially Covered Source %\"(width 100, sort, float); \"Not "
    "Covered Source %\"(width 100, sort, float); \"Total number of source lines\"(width 80, sort, int); \"ASM "
    "Decision Coverage %\"(width 80, sort, float); \"Time\"(width 80, sort, long); \"Size\"(width 80, sort, int)";
// The columns of Source rows, in the order sourceRow writes them.
constexpr const char* kSourceSchema =
    "\"Source\"(bold, courier): \"Line\"(width 80, source_line); \"Instruction\"(width 300, source_file); "
    "\"Coverage\"(width 110, coverage); \"ASM Decision Coverage\"(width 100); \"ASM Count\"(width 80, int); "
    "\"Time\"(width 80, long)";
// The columns of Assembly rows, in the order the instruction writers fill them.
constexpr const char* kAssemblySchema =
    "\"Assembly\"(courier): \"Address\"(width 80, ident 1, bigint); \"Instruction\"(width 300, ident 3); "
    "\"Coverage\"(width 110, coverage); \"ASM Decision Coverage\"(width 100, decision_coverage); \"ASM "
    "Count\"(width 80, int); \"Time\"(width 80, long)";
// Appended to each of the four schemas only when the processor uses metrics; its field count must
// stay equal to kStallFields.
constexpr const char* kStallSchema =
    "\"Chof Stalls\"(width 80, sort, int);\"Interlock Stalls\"(width 90, sort, int);\"Memory Stalls\"(width 90, "
    "sort, int);\"Program Stalls\"(width 90, sort, int);\"Rewind Stalls\"(width 85, sort, int)";
constexpr std::size_t kStallFields = 5;

Log& log() { return ccSerializerLog(); }

// Two decimals, e.g. 66.666 becomes 66.67.
std::string fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A zero whole gives 0.0 instead of a division by zero, so an empty file shows 0.00 covered and
// 100.00 not covered.
double percent(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

// Lower-case hex without padding, e.g. 4096 becomes 0x1000.
std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// Each field writes its own leading separator, so a row is its first value followed by any number
// of field calls; the value goes in as given, without escaping.
void field(std::string& row, const std::string& value) {
  row += "; \"";
  row += value;
  row += '"';
}

// Procedure id plus one, e.g. id 0 gives link 1; the same number heads that function's detail
// section as *1, which ties the summary row to it.
std::string linkNumber(std::uint32_t procedureId) { return std::to_string(procedureId + 1u); }

// The coverage columns shared by file and function rows: fields 3 to 10.
void coverageFields(std::string& row, std::uint32_t executed, std::uint32_t instructions, std::uint32_t covered,
                    std::uint32_t partial, std::uint32_t lines, std::uint32_t coveredBranches,
                    std::uint32_t branches) {
  const double asmCovered = percent(executed, instructions);
  field(row, fixed2(asmCovered));
  // The not-covered share is the complement, so the two ASM columns always sum to 100.
  field(row, fixed2(100.0 - asmCovered));
  field(row, std::to_string(instructions));
  const double sourceCovered = percent(covered, lines);
  const double sourcePartial = percent(partial, lines);
  field(row, fixed2(sourceCovered));
  field(row, fixed2(sourcePartial));
  // The rest after the covered and partial shares; with no lines both shares are 0, so this gives
  // 100.00.
  field(row, fixed2(100.0 - sourceCovered - sourcePartial));
  field(row, std::to_string(lines));
  // Each branch has two outcomes, so the whole is twice the branch count, widened to 64 bits
  // first: 3 covered outcomes of 2 branches give 3 of 4, which is 75.00.
  field(row, branches == 0 ? std::string("N/A") : fixed2(percent(coveredBranches, 2ull * branches)));
}

// The never-run form of fields 3 to 11.
void notCoveredFields(std::string& row, std::uint32_t instructions, std::uint32_t lines) {
  // Nine values: covered 0, not covered 100, the instruction count, source shares 0, 0 and 100,
  // the line count, no decision coverage, and time 0; the caller adds Size.
  for (const std::string& value :
       {std::string("0.00"), std::string("100.00"), std::to_string(instructions), std::string("0.00"),
        std::string("0.00"), std::string("100.00"), std::to_string(lines), std::string("N/A"), std::string("0")}) {
    field(row, value);
  }
}

// A file's functions ordered by `key`; empty entries dropped with `message`.
template <typename Function, typename Table, typename Key>
auto functionsOrdered(const Table& table, const char* message, Key key) {
  // decltype only names the key type and never evaluates the expression, so an empty table is
  // fine.
  std::map<decltype(key(*table.begin()->second)), std::shared_ptr<Function>> ordered;
  for (const auto& entry : table) {
    // Null entries are logged and left out of the order.
    if (!entry.second) {
      log().Get(message, logERROR);
      continue;
    }
    // emplace keeps the first entry for an equal key, so functions that share an ordering key
    // yield only one entry.
    ordered.emplace(key(*entry.second), entry.second);
  }
  return ordered;
}

// Row order: by name, equal names by procedure id (each keeps its row).
template <typename Function, typename Table>
std::vector<std::shared_ptr<Function>> functionsByName(const Table& table, const char* message) {
  std::vector<std::shared_ptr<Function>> result;
  for (auto& entry : functionsOrdered<Function>(table, message, [](Function& function) {
         return std::make_pair(function.m_Procedure->get_name(), function.getId());
       })) {
    result.push_back(std::move(entry.second));
  }
  return result;
}

// Detail section order: by procedure id.
template <typename Function, typename Table>
std::map<std::uint32_t, std::shared_ptr<Function>> functionsById(const Table& table, const char* message) {
  // Ascending id, which is also ascending link number.
  return functionsOrdered<Function>(table, message, [](Function& function) { return function.getId(); });
}

// The tag, the index note, the name with the links of the file's functions, and the address field.
template <typename Function>
std::string fileRowStart(int index, const std::string& name, const std::vector<std::shared_ptr<Function>>& functions) {
  // The index is the file's position within its context; the file's function rows name it as their
  // parent.
  std::string row = "\"File\"(index " + std::to_string(index) + "): \"";
  row += name.empty() ? std::string(kNoSourceInfo) : name;
  row += "\"(";
  // Links are comma separated and in name order, e.g. functions with ids 0 and 4 give (link 1,link
  // 5).
  for (std::size_t i = 0; i < functions.size(); ++i) {
    row += i == 0 ? "link " : ",link ";
    row += linkNumber(functions[i]->getId());
  }
  row += ')';
  // File rows have no address.
  field(row, "N/A");
  return row;
}

// The tag, the parent note, the name with its link, and the entry address.
std::string functionRowStart(int parent, CCFunctionBase& function) {
  const ov_sym_service::Procedure& procedure = function.m_Procedure;
  std::string row = "\"Function\"(parent " + std::to_string(parent) + "): \"" + procedure->get_name() + "\"(link " +
                    linkNumber(function.getId()) + ")";
  // Function rows carry the procedure's entry address in hex.
  field(row, hex(procedure->get_entry_address()));
  return row;
}

}  // namespace

std::string escapeQuotes(std::string text) {
  // After the insertion the quote sits at at + 1, so the search resumes at at + 2; e.g. a"b"c
  // becomes a\"b\"c.
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2)) text.insert(at, 1, '\\');
  const std::size_t carriageReturn = text.find('\r');
  if (carriageReturn != std::string::npos) text.erase(carriageReturn, 1);
  return text;
}

// Opening with trunc replaces any earlier report of the same name.
FileOutputStream::FileOutputStream(std::string name)
    : std::ofstream(name, std::ios::out | std::ios::trunc), m_Name(std::move(name)) {}

CCSerializer::CCSerializer(std::string reportName, std::shared_ptr<CodeCoverageProcessor> processor)
    : m_Stream(std::move(reportName)), m_Processor(std::move(processor)) {}

bool CCSerializer::usable() {
  if (m_Stream.usable()) return true;
  log().Get("Invalid output stream stream", logERROR);
  return false;
}

void CCSerializer::serialize() {
  // An unopened file is logged by its name, and nothing is written.
  if (!m_Stream.is_open()) {
    log().Get("Unable to open file : " + m_Stream.name(), logERROR);
    return;
  }
  if (!m_Processor) {
    log().Get("[serialize] Invalid CCProcessor", logERROR);
    return;
  }
  // Set before the header, so that the schema suffix and the stall fields of every row agree.
  m_StallColumns = m_Processor->isUsingMetrics();
  saveHeader();
  // Copied into an ordered map, so sources are written in ascending key order.
  std::map<std::uint32_t, std::shared_ptr<CCSource>> sources(m_Processor->sources().begin(),
                                                            m_Processor->sources().end());
  for (const auto& entry : sources) serialize(entry.second);
  m_Stream.flush();
}

void CCSerializer::saveHeader() {
  if (!usable()) return;
  // The version line is written before the processor check, so a null processor leaves only that
  // line.
  m_Stream << "**2\n";
  if (!m_Processor) {
    log().Get("[saveHeader] Invalid CCProcessor", logERROR);
    return;
  }
  const int kind = m_Processor->osKind();
  // The OS-awareness line; unlisted kinds write nothing here.
  switch (kind) {
    case None:
      m_Stream << "\n\n";
      break;
    case Uboot:
      m_Stream << "Uboot\n";
      break;
    case LinuxUserSpace:
    case LinuxKernelSpace:
    case LinuxSystem:
      m_Stream << osAwarenessText(kind) << "\n\n";
      break;
    default:
      break;
  }
  // Kernel and whole-system kinds turn the processor's big-executables flag on as a side effect,
  // so the option line follows.
  if (kind == LinuxKernelSpace || kind == LinuxSystem) m_Processor->m_BigExecutables = true;
  if (m_Processor->m_BigExecutables) m_Stream << "OPTIONS:BIG_EXECUTABLES_OPTIMIZATION\n\n";
  // The stall schema follows each of the four schemas after a "; " separator.
  const std::string suffix = m_StallColumns ? std::string("; ") + kStallSchema : std::string();
  m_Stream << "**Lines\n\n";
  m_Stream << "\"File\": " << kColumns << suffix << "\n";
  m_Stream << "\"Function\": " << kColumns << suffix << "\n";
  m_Stream << kSourceSchema << suffix << "\n";
  m_Stream << kAssemblySchema << suffix << "\n\n";
}

void CCSerializer::serialize(const std::shared_ptr<CCSource>& source) {
  if (!usable()) return;
  if (!source) {
    log().Get("[serialize] Invalid CCsource", logERROR);
    return;
  }
  // Each source is a level-one heading followed by its contexts in key order.
  m_Stream << "# " << source->name() << "\n\n";
  std::map<std::uint32_t, std::shared_ptr<CCContext>> contexts(source->contexts().begin(), source->contexts().end());
  for (const auto& entry : contexts) serialize(entry.second);
}

void CCSerializer::serialize(const std::shared_ptr<CCContext>& context) {
  if (!usable()) return;
  if (!context) {
    log().Get("[serialize] Invalid CCContext", logERROR);
    return;
  }
  // Id -1 marks the default context; any other id is printed as unsigned.
  if (context->m_Id == -1) {
    m_Stream << "## Default Context\n\n";
  } else {
    m_Stream << "## Context " << static_cast<std::uint32_t>(context->m_Id);
    // Without a name the heading is followed by a blank line; with one, by a single newline.
    if (context->m_Name.empty()) {
      m_Stream << "\n\n";
    } else {
      m_Stream << " / " << context->m_Name << "\n";
    }
  }
  // Opens the data part; *0 heads the summary rows, and detail sections start at *1 for id 0.
  m_Stream << "**Data\n\n*0\n";
  // Files are ordered by name, with covered and never-run files kept apart.
  const std::map<std::string, std::shared_ptr<CCFile>> files(context->m_Files.begin(), context->m_Files.end());
  const std::map<std::string, std::shared_ptr<CCNotCoveredFile>> notCovered(context->m_NotCoveredFiles.begin(),
                                                                           context->m_NotCoveredFiles.end());
  // One index runs across both groups, so the first never-run file gets the number of covered
  // files.
  int index = 0;
  for (const auto& entry : files) serialize(entry.second, index++);
  for (const auto& entry : notCovered) serialize(entry.second, index++);
  // Detail sections come only after every summary row of the context.
  for (const auto& entry : files) serialize(entry.second);
  for (const auto& entry : notCovered) serialize(entry.second);
}

void CCSerializer::serialize(const std::shared_ptr<CCFile>& file, int index) {
  if (!usable()) return;
  if (!file) {
    log().Get("[serialize] Invalid CCFile", logERROR);
    return;
  }
  // Function rows follow their file row in name order; a null function is logged and skipped.
  const auto functions = functionsByName<CCFunctionBase>(file->m_Functions, "[serialize] Invalid CCFunctionBase");
  std::string row = fileRowStart(index, file->m_Name, functions);
  coverageFields(row, file->m_ExecutedInstructions, file->m_InstructionCount, file->m_CoveredLines,
                 file->m_PartiallyCoveredLines, file->m_LineCount, file->m_CoveredBranches, file->m_BranchCount);
  field(row, std::to_string(file->m_Time));
  field(row, std::to_string(file->m_Size));
  // File rows always carry "0" in the stall columns, even when their functions have metrics.
  fixedStallFields(row, "0");
  m_Stream << row << "\n";
  // Each function row names this file's index as its parent.
  for (const auto& function : functions) serialize(function, index);
}

void CCSerializer::serialize(const std::shared_ptr<CCNotCoveredFile>& file, int index) {
  if (!usable()) return;
  if (!file) {
    log().Get("[serialize] Invalid CCNotCoveredFile", logERROR);
    return;
  }
  const auto functions =
      functionsByName<CCNotCoveredFunction>(file->m_Functions, "[serialize] Invalid CCNotCoveredFunction");
  std::string row = fileRowStart(index, file->m_Name, functions);
  // Time comes as 0 from the never-run form, so only Size is added.
  notCoveredFields(row, file->m_InstructionCount, file->m_LineCount);
  field(row, std::to_string(file->m_Size));
  fixedStallFields(row, "0");
  m_Stream << row << "\n";
  for (const auto& function : functions) serialize(function, index);
}

void CCSerializer::serialize(const std::shared_ptr<CCFunctionBase>& function, int parent) {
  if (!usable()) return;
  if (!function) {
    log().Get("[serialize] Invalid CCFunctionBase", logERROR);
    return;
  }
  const ov_sym_service::Procedure& procedure = function->m_Procedure;
  std::string row = functionRowStart(parent, *function);
  // The covered file's table can hold functions of either kind; each row takes its counts from the
  // function's getters.
  coverageFields(row, function->getExecutedInstructionsCount(), function->m_InstructionCount,
                 function->getCoveredLinesCount(), function->getPartiallyCoveredLinesCount(),
                 function->getLinesCount(), function->getCoveredBranchesCount(), function->getBranchesCount());
  field(row, std::to_string(function->getTime()));
  field(row, std::to_string(procedure->get_size()));
  // Covered function rows are the only summary rows whose stall columns come from metrics.
  stallFields(row, function->getMetrics());
  m_Stream << row << "\n";
}

void CCSerializer::serialize(const std::shared_ptr<CCNotCoveredFunction>& function, int parent) {
  if (!usable()) return;
  if (!function) {
    log().Get("[serialize] Invalid CCNotCoveredFunction", logERROR);
    return;
  }
  const ov_sym_service::Procedure& procedure = function->m_Procedure;
  std::string row = functionRowStart(parent, *function);
  notCoveredFields(row, function->m_InstructionCount, function->getLinesCount());
  field(row, std::to_string(procedure->get_size()));
  fixedStallFields(row, "0");
  m_Stream << row << "\n";
}

void CCSerializer::serialize(const std::shared_ptr<CCFile>& file) {
  if (!usable()) return;
  if (!file) {
    log().Get("[serialize] Invalid CCFile", logERROR);
    return;
  }
  // Escaped once here and passed to every detail section of the file.
  const std::string name = escapeQuotes(file->m_Name);
  for (const auto& entry : functionsById<CCFunctionBase>(file->m_Functions, "[serialize] Invalid CCFunctionBaseSP")) {
    // dynamic_pointer_cast picks the matching detail writer; a failed cast yields null, which that
    // writer logs and skips.
    if (entry.second->isNotCovered()) {
      serialize(std::dynamic_pointer_cast<CCNotCoveredFunction>(entry.second), name);
    } else {
      serialize(std::dynamic_pointer_cast<CCCoveredFunction>(entry.second), name);
    }
  }
}

void CCSerializer::serialize(const std::shared_ptr<CCNotCoveredFile>& file) {
  if (!usable()) return;
  if (!file) {
    log().Get("[serialize] Invalid CCNotCoveredFileSP", logERROR);
    return;
  }
  const std::string name = escapeQuotes(file->m_Name);
  for (const auto& entry :
       functionsById<CCNotCoveredFunction>(file->m_Functions, "[serialize] Invalid CCNotCoveredFunctionSP")) {
    // Inlined procedures get a summary row but no detail section here.
    if (!entry.second->m_Procedure->is_inlined()) serialize(entry.second, name);
  }
}

bool CCSerializer::trackLine(std::uint32_t& previous, std::uint32_t line, const std::string& fileName) {
  bool omit = false;
  // The first line is only recorded: it gets no gap rows, and its row shows the file name.
  if (previous == 0) {
    previous = line;
    return omit;
  }
  for (std::uint32_t gap = previous + 1; previous + 1 < line && gap < line; ++gap) {
    serializeGapLine(gap, fileName, omit);
    omit = true;
  }
  // previous only moves forward, so a step back to an earlier line writes no gaps, and the next
  // step forward fills from the highest line seen.
  if (line > previous) previous = line;
  return omit;
}

void CCSerializer::serialize(const std::shared_ptr<CCCoveredFunction>& function, std::string fileName) {
  if (!usable()) return;
  if (!function) {
    log().Get("[serialize] Invalid CCCoveredFunctionSP", logERROR);
    return;
  }
  // The section heading is written before the file check, so a missing file leaves an empty
  // section.
  m_Stream << "\n*" << linkNumber(function->getId()) << "\n";
  if (!function->m_File) {
    log().Get("Invalid file for function : " + function->m_Procedure->get_name(), logERROR);
    return;
  }
  // The file's instruction records, looked up by address.
  CCInstructionCollection& records = *function->m_File->m_Instructions;
  const std::uint32_t id = function->getId();
  std::uint32_t previous = 0, written = 0;
  // A default-built iterator is the end; the walk follows the procedure's instructions in iterator
  // order.
  for (CCInstructionIterator it(function->m_Procedure), end; it != end; ++it) {
    const ov_sym_service::Instruction& instruction = *it;
    std::shared_ptr<CCAsmInstruction> record = records.getInstruction(instruction->get_address());
    if (!record) {
      log().Get("[serialize] Invalid CCAsmInstructionSP", logERROR);
      continue;
    }
    std::uint32_t line = record->getSourceLine();
    const ov_sym_service::Procedure owner = instruction->get_procedure();
    if (instruction->is_inline_entry() && owner->get_id() != id) {
      // The entry of a procedure inlined here: shown as a call on the line it is called from.
      if (previous != 0) line = previous;
      // The record is replaced for this row only; the stored record in the collection is left as
      // it is.
      record = std::make_shared<CCInlineCall>(instruction, owner, line, record->m_SourceLine);
    } else if (record->m_Instruction->get_procedure()->get_id() != id) {
      continue;
    }
    const bool omit = trackLine(previous, line, fileName);
    if (line != written) {
      serialize(record->m_SourceLine, fileName, omit);
      written = line;
    }
    // Every instruction kept gets an assembly row after its source row.
    serialize(record);
  }
}

void CCSerializer::serialize(const std::shared_ptr<CCNotCoveredFunction>& function, std::string fileName) {
  if (!usable()) return;
  if (!function) {
    log().Get("[serialize] Invalid CCNotCoveredFunctionSP", logERROR);
    return;
  }
  m_Stream << "\n*" << linkNumber(function->getId()) << "\n";
  const ov_sym_service::Procedure& procedure = function->m_Procedure;
  const std::shared_ptr<ov_sym_service::Executable> executable = procedure->get_executable();
  // Without an executable, only the heading is written.
  if (!executable || executable->is_null()) {
    log().Get("[serialize] Invalid Executable", logERROR);
    return;
  }
  ov_sym_service::Executable_Impl& image = *executable->get_impl();
  std::uint32_t previous = 0, written = 0;
  // Declared outside the callback, so every address reuses the same buffers.
  std::string text, opcode, file;
  walkFromEntry(image, procedure, [&](std::uint64_t address, ov_sym_service::Procedure inlined) {
    std::uint64_t sourceLine = 0;
    image.get_source_for_address(address, sourceLine, file);
    // The 64-bit line is narrowed to 32 bits.
    std::uint32_t line = static_cast<std::uint32_t>(sourceLine);
    std::int32_t kind = 0;
    bool changesFlow = false, conditional = false;
    image.DisassembleInstructionAtAddress(address, text, opcode, kind, changesFlow, conditional);
    if (!inlined.is_null()) {
      // The entry of a procedure inlined here: shown as a call on the line it is called from.
      text = inlined->get_name();
      if (previous != 0) line = previous;
    }
    const bool omit = trackLine(previous, line, fileName);
    if (line != written) {
      serializeNotCoveredLine(line, fileName, omit);
      written = line;
    }
    // A non-null inlined procedure marks an inline-call row.
    serializeNotCoveredInstruction(address, text, !inlined.is_null());
  });
}

void CCSerializer::sourceRow(std::uint32_t line, const std::string& fileName, bool omitName, const char* note,
                             const std::string& coverage, const std::string& count, const std::string& time,
                             std::string stalls) {
  // note goes between the tag and the colon, e.g. (background light_blue).
  std::string row = "\"Source\"";
  row += note;
  row += ": \"" + std::to_string(line) + '"';
  field(row, omitName ? std::string() : fileName);
  field(row, coverage);
  // Source rows leave the decision column empty.
  field(row, std::string());
  field(row, count);
  field(row, time);
  // stalls already carries its own separators.
  row += stalls;
  m_Stream << row << "\n";
}

void CCSerializer::serialize(const std::shared_ptr<CCSourceLine>& line, std::string fileName, bool omitName) {
  if (!usable()) return;
  if (!line) {
    log().Get("[serialize] Invalid CCSourceLineSP", logERROR);
    return;
  }
  std::string coverage;
  const CCSourceLine::State state = line->getState();
  // An unknown state is logged, and the row is still written with an empty coverage field.
  switch (state) {
    case CCSourceLine::NotCovered:
      coverage = "not covered";
      break;
    case CCSourceLine::PartiallyCovered:
      coverage = "partially covered";
      break;
    case CCSourceLine::Covered:
      coverage = "covered";
      break;
    default:
      log().Get("Unknown source line state : " + std::to_string(static_cast<int>(state)), logERROR);
  }
  std::string stalls;
  stallFields(stalls, line->m_Metrics);
  // Lines that took time are highlighted.
  sourceRow(line->m_Line, fileName, omitName, line->m_Time > 0 ? "(background light_blue)" : "", coverage,
            std::to_string(line->m_Executions), std::to_string(line->m_Time), stalls);
}

void CCSerializer::serializeGapLine(std::uint32_t line, std::string fileName, bool omitName) {
  if (!usable()) return;
  std::string stalls;
  // Gap rows leave every column empty, the stall columns included.
  fixedStallFields(stalls, "");
  sourceRow(line, fileName, omitName, "", std::string(), std::string(), std::string(), stalls);
}

void CCSerializer::serializeNotCoveredLine(std::uint32_t line, std::string fileName, bool omitName) {
  if (!usable()) return;
  std::string stalls;
  fixedStallFields(stalls, "0");
  sourceRow(line, fileName, omitName, "", "not covered", "0", "0", stalls);
}

void CCSerializer::serialize(const std::shared_ptr<CCAsmInstruction>& instruction) {
  if (!usable()) return;
  if (!instruction) {
    log().Get("[serialize] Invalid CCAsmInstructionSP", logERROR);
    return;
  }
  const std::string address = hex(instruction->m_Instruction->get_address());
  // Inline-call records are written like never-run inline rows, with their disassembly as the
  // text.
  if (instruction->getType() == CCAsmInstruction::InlineCall) {
    serializeNotCoveredInstruction(instruction->m_Instruction->get_address(), instruction->getDisassembly(), true);
    return;
  }
  std::string decision = "0";
  if (instruction->getType() == CCAsmInstruction::Branch) {
    const auto* branch = dynamic_cast<const CCBranchInstruction*>(instruction.get());
    // A Branch-typed record that is not a CCBranchInstruction is logged and writes no row.
    if (!branch) {
      log().Get("[serialize] Invalid branch", logERROR);
      return;
    }
    // Taken adds 1 and not-taken adds 2; with both flags as 0 or 1, a branch seen both ways gives
    // 3 and one only taken gives 1.
    decision = std::to_string(static_cast<int>(branch->m_Taken) + 2 * static_cast<int>(branch->m_NotTaken));
  }
  std::string row = "\"Assembly\"";
  if (instruction->m_Time > 0) row += "(background light_blue)";
  row += ": \"" + address + '"';
  field(row, escapeQuotes(instruction->getDisassembly()));
  field(row, instruction->m_ExecutionCount > 0 ? "covered" : "not covered");
  field(row, decision);
  field(row, std::to_string(instruction->m_ExecutionCount));
  field(row, std::to_string(instruction->m_Time));
  stallFields(row, instruction->m_Metrics);
  // Assembly rows end with a semicolon, which source rows do not.
  m_Stream << row << ";\n";
}

void CCSerializer::serializeNotCoveredInstruction(std::uint64_t address, std::string text, bool inlineCall) {
  if (!usable()) return;
  // Inline calls are shaded dark blue and leave every value column empty.
  std::string row = inlineCall ? "\"Assembly\"(background dark_blue): \"" : "\"Assembly\": \"";
  row += hex(address) + '"';
  field(row, escapeQuotes(std::move(text)));
  for (const char* value : {"not covered", "0", "0", "0"}) field(row, inlineCall ? "" : value);
  fixedStallFields(row, inlineCall ? "" : "0");
  m_Stream << row << ";\n";
}

void CCSerializer::stallFields(std::string& row, const PerfMetrics& metrics) const {
  // Without stall columns nothing is appended, so rows match a header that lacks the stall schema.
  if (!m_StallColumns) return;
  const auto stalls = metrics.find(kStallMetricKind);
  for (std::size_t i = 0; i < kStallFields; ++i) {
    // A missing stall kind or a shorter vector gives "0", and elements past the fifth are not
    // written.
    const bool present = stalls != metrics.end() && i < stalls->second.size();
    field(row, present ? std::to_string(stalls->second[i]) : std::string("0"));
  }
}

void CCSerializer::fixedStallFields(std::string& row, const char* value) const {
  if (!m_StallColumns) return;
  for (std::size_t i = 0; i < kStallFields; ++i) field(row, value);
}

}  // namespace vexaov
