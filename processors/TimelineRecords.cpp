/*
 * Serializes the timeline records. Each event record becomes one text line appended to a string,
 * which TimelineRecordSpool moves into an anonymous temporary file once it reaches 64 KiB. The
 * spool copies the lines back in order when the source block is written. Contexts list their
 * functions from the executables' procedure maps as quoted CSV lines.
 */
#include "processors/TimelineRecords.h"

#include <charconv>

namespace vexaov {

Log& timelineLog() {
  // Constructed on the first call and shared by all callers.
  static Log log("vexa.timeline");
  return log;
}

namespace {

void appendNumber(std::string& out, std::uint64_t value) {
  // 24 bytes hold the 20 digits of the largest 64-bit value.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void TimelineEventInfo::saveEventInfo(std::string& out) const {
  switch (m_Type) {
    case FunctionBlock:
      out += "0 ";
      // The all-ones address is written as 0.
      appendNumber(out, m_Address == ~std::uint64_t(0) ? 0 : m_Address);
      out += ' ';
      appendNumber(out, m_Index);
      out += ' ';
      appendNumber(out, static_cast<std::uint32_t>(m_Count));
      break;
    case TraceEnd:
      out += "1 ";
      break;
    case Error:
      out += "2 ";
      appendNumber(out, m_Index);
      out += ' ';
      out += m_Text;
      break;
    case ContextSwitch:
      out += "6 ";
      appendNumber(out, m_Index);
      out += ' ';
      appendNumber(out, static_cast<std::uint32_t>(m_ContextId));
      break;
    default:
      // Unknown types append nothing, not even the newline.
      return;
  }
  out += '\n';
}

void TimelineFunctionInfo::saveFunctionInfo(std::ofstream& out) const {
  if (!out.is_open()) {
    timelineLog().Get("[saveFunctionInfo] Stream was not opened for saving function info!", logERROR);
    return;
  }
  out << '"' << m_Name << "\"," << m_Start << ',' << m_Size << ',' << (m_Inlined ? "true" : "false") << '\n';
}

void TimelineContextInfo::collectFunctions(const std::shared_ptr<TraceConfiguration>& configuration) {
  if (!configuration) return;
  constexpr std::uint64_t kAllOnes = ~std::uint64_t(0);
  for (const ExecutablePtr& executable : configuration->getExecs()) {
    // The first null or empty executable ends the whole scan, not just that entry.
    if (!executable || executable->is_null()) break;
    for (const auto& segment : (*executable)->procedures_map()) {
      const ov_sym_service::ProcedureSet& procedures = segment.second;
      if (procedures.empty()) continue;
      // Only the first procedure of a segment's set names the function.
      ov_sym_service::Procedure_Impl* procedure = *procedures.begin();
      if (!procedure || procedure->is_unknown()) continue;
      const std::uint64_t lower = segment.first.lower();
      const std::uint64_t upper = segment.first.upper();
      // Bounds at 0 or all ones, or reversed bounds, are skipped; otherwise size is upper minus
      // lower, e.g. 0x1000..0x1040 gives 64.
      if (lower == 0 || lower == kAllOnes || upper == 0 || upper == kAllOnes || upper < lower) continue;
      auto function = std::make_shared<TimelineFunctionInfo>();
      function->m_Start = lower;
      function->m_Size = upper - lower;
      function->m_Name = procedure->get_name();
      function->m_Inlined = procedure->is_inlined();
      m_Functions.push_back(std::move(function));
    }
  }
}

void TimelineContextInfo::saveContextInfo(std::ofstream& out) const {
  if (!out.is_open()) {
    timelineLog().Get("[saveContextInfo] Stream was not opened for saving context info!", logERROR);
    return;
  }
  out << "***Context_ID " << static_cast<std::uint32_t>(m_Id) << "\n\n**Functions\n";
  for (const auto& function : m_Functions) function->saveFunctionInfo(out);
  out << '\n';
}

TimelineRecordSpool::~TimelineRecordSpool() {
  if (m_File) std::fclose(m_File);
}

void TimelineRecordSpool::add(const TimelineEventInfo& record) {
  record.saveEventInfo(m_Pending);
  ++m_Count;
  // Lines accumulate until 64 KiB, so the file is written in large chunks.
  if (m_Pending.size() >= kFlushSize) flush();
}

void TimelineRecordSpool::flush() {
  if (m_FileFailed) return;  // no (more) temporary file: the lines stay in memory
  if (!m_File) {
    // The temporary file is made only on the first flush, so small sources never touch the disk;
    // std::tmpfile removes it when it is closed.
    m_File = std::tmpfile();
    m_FileFailed = m_File == nullptr;
    if (!m_File) return;
  }
  if (std::fwrite(m_Pending.data(), 1, m_Pending.size(), m_File) != m_Pending.size()) {
    // A full disk: the file keeps what was written before, the rest stays in memory from here on.
    m_FileFailed = true;
    timelineLog().Get("[TimelineRecordSpool] Could not write the temporary record file", logERROR);
    return;
  }
  m_FileBytes += m_Pending.size();
  m_Pending.clear();
}

void TimelineRecordSpool::copyTo(std::ofstream& out) {
  if (m_File) {
    // Flushing before rewind makes buffered writes readable; reading stops at m_FileBytes or at a
    // short read.
    std::fflush(m_File);
    std::rewind(m_File);
    char buffer[1 << 15];
    for (std::uint64_t left = m_FileBytes; left > 0;) {
      const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) : sizeof buffer;
      const std::size_t read = std::fread(buffer, 1, want, m_File);
      if (read == 0) break;
      out.write(buffer, static_cast<std::streamsize>(read));
      left -= read;
    }
    // Seeking back to the end makes records added after a copy append instead of overwriting.
    std::fseek(m_File, 0, SEEK_END);
  }
  // Lines still pending in memory are newer than anything in the file, so they follow it.
  out << m_Pending;
}

}  // namespace vexaov
