/*
 * Turns trace events into rows of separator-delimited cells: a header of nine titles, then one row
 * per event (index, source, type, two keys, description, two address cells, the event's index),
 * with further lines below program and text events. BasicPrintVisitor appends to a text that is
 * either its own buffer, written to a stream by flush, or a caller's string. When the separator is
 * one character, fast paths put whole runs of cells into room taken in the output; otherwise cells
 * are streamed piece by piece. Source names, key cells and program rows are kept from row to row
 * so that repeated events copy text instead of rebuilding it. appendEventRows drives one visitor
 * over a run of events and puts an error line in place of any row that throws.
 */
#include "pipeline/PrintVisitors.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceEvents.h"
#include "common/Exception.h"

namespace zelkor {
namespace {

// Column titles in the order every row writes its cells; printHeader follows each title with the
// separator, the last one included.
const char* const kHeaders[9] = {"Index(n)",          "Source(t)",       "Type(t)",
                                 "Left-hand key(t)",  "Right-hand key(t)", "Description(lt)",
                                 "Address(nh)",       "Destination(nh)",  "Timestamp(n)"};
// Name used in a description wherever an instruction has no procedure or function behind it.
const char* const kNoDebugInfo = "<no debug info>";

// The same names and texts from a bare instruction handle.
std::string functionNameOf(const ov_sym_service::Instruction& instruction) {
  if (!instruction) return kNoDebugInfo;
  const ov_sym_service::Procedure procedure = instruction.get_procedure();
  return procedure.is_null() ? std::string(kNoDebugInfo) : procedure.get_name();
}
std::string disassemblyOf(const ov_sym_service::Instruction& instruction) {
  // A handle of size 0 gives "?" in place of its disassembly.
  return instruction.get_size() != 0 ? instruction.get_disassembly() : std::string("?");
}

// Same fallback as the handle overload, for info objects: a missing or null info, or a null
// function info, gives kNoDebugInfo.
std::string functionNameOf(const std::shared_ptr<vexaov::AsmInstructionInfo>& info) {
  if (!info || info->isNull()) return kNoDebugInfo;
  const vexaov::AsmFunctionInfo& function = info->getFunctionInfo();
  if (function.isNull()) return kNoDebugInfo;
  return function.getName();
}

// Where a description text first holds ",", ";" and '"', found in one pass (npos for a missing one): a text row
// needs all three, and three searches of a short text cost more than one.
struct TextMarks {
  std::string_view::size_type comma = std::string_view::npos;
  std::string_view::size_type semicolon = std::string_view::npos;
  std::string_view::size_type quote = std::string_view::npos;

  explicit TextMarks(std::string_view text) {
    // Sixteen characters at a time: a description seldom holds any of the three, so most blocks end at one test.
    // The text may end right at the end of its memory: a short last block of a text of 16 or more is read as the
    // text's last 16 characters, its marks of characters seen already shifted out; the last block of a shorter
    // text is copied to a padded buffer.
    for (std::size_t at = 0; at < text.size(); at += 16) {
      const std::size_t length = text.size() - at;
      __m128i bytes;
      unsigned seen = 0;
      if (length >= 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      } else if (text.size() >= 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + text.size() - 16));
        // Example: for a text of 20 characters the first block reads characters 0 to 15. At at =
        // 16 the block reads characters 4 to 19 and seen is 12, so shifting the masks right by 12
        // leaves characters 16 to 19 in bits 0 to 3, and note adds at = 16 to give their true
        // positions.
        seen = static_cast<unsigned>(16 - length);
      } else {
        // The zero padding matches none of ",", ";" or '"', so only the text's own characters can
        // set a bit.
        alignas(16) char block[16] = {};
        std::memcpy(block, text.data() + at, length);
        bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
      }
      const auto found = [&bytes, seen](char c) {
        // Bit i of the movemask is set where byte i equals c; the shift drops the bytes of an
        // overlapping last block that earlier blocks already covered (seen is 0 otherwise).
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))) >> seen;
      };
      const unsigned commas = found(','), semicolons = found(';'), quotes = found('"');
      // A block holding none of the three needs no further work.
      if ((commas | semicolons | quotes) == 0) continue;
      // Only first positions are recorded: once a position is set, later blocks leave it alone.
      note(comma, commas, at);
      note(semicolon, semicolons, at);
      note(quote, quotes, at);
    }
  }

  // Position of the later of the first "," and the first ";" (a missing one counts as 0).
  std::string_view::size_type firstCut() const {
    // Example: "a,b;c" has the comma at 1 and the semicolon at 3, giving 3; with only a comma at 5
    // the result is 5; with neither it is 0, which callers read as no cut. A comma or semicolon at
    // position 0 also gives 0.
    const std::string_view::size_type a = comma == std::string_view::npos ? 0 : comma;
    const std::string_view::size_type b = semicolon == std::string_view::npos ? 0 : semicolon;
    return std::max(a, b);
  }
  // Records the first set bit of `mask` (a block starting at `at`) unless `first` is known already.
  static void note(std::string_view::size_type& first, unsigned mask, std::size_t at) {
    // The mask != 0 test also keeps __builtin_ctz away from 0, for which its result is undefined.
    if (mask != 0 && first == std::string_view::npos) first = at + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  // Whether the first `length` characters hold a quote.
  bool quoteWithin(std::string_view::size_type length) const {
    return quote != std::string_view::npos && quote < length;
  }
};

}  // namespace

// reserveNumber gives a place to write; m_Used grows by the characters the put wrote, measured as
// the returned end minus that place.
void RowText::decimal(std::uint64_t value) {
  char* digits = reserveNumber();
  m_Used += static_cast<std::size_t>(vexaov::text::putDecimal(digits, value) - digits);
}

void RowText::hex(std::uint64_t value) {
  char* digits = reserveNumber();
  m_Used += static_cast<std::size_t>(vexaov::text::putHexPadded(digits, value, 0) - digits);
}

// Rows gather in the visitor's own m_Buffer and reach the stream only through flush. m_Csv is true
// only for a separator of exactly ",", and only then are quotes doubled. m_TextCellEnd is a
// closing quote and two separators: it ends a description cell and writes the two empty address
// cells.
BasicPrintVisitor::BasicPrintVisitor(std::ostream& output, std::string separator, std::uint64_t firstRowIndex)
    : m_Sink(&output),
      m_Output(m_Buffer),
      m_Separator(std::move(separator)),
      m_Csv(m_Separator.text() == ","),
      m_RowIndex(firstRowIndex),
      m_TextCellEnd("\"" + m_Separator.text() + m_Separator.text()) {
  m_Buffer.reserve(192);  // a typical row fits without regrowing
}

// With no sink, flush only spills the pending pieces into `rows`; the text stays with the caller.
BasicPrintVisitor::BasicPrintVisitor(std::string& rows, std::string separator, std::uint64_t firstRowIndex)
    : m_Sink(nullptr),
      m_Output(rows),
      m_Separator(std::move(separator)),
      m_Csv(m_Separator.text() == ","),
      m_RowIndex(firstRowIndex),
      m_TextCellEnd("\"" + m_Separator.text() + m_Separator.text()) {}

// sourceNames may be null, in which case every source name is taken from its event.
BasicPrintVisitor::BasicPrintVisitor(std::string& rows, std::string separator, std::uint64_t firstRowIndex,
                                     SourceNames* sourceNames)
    : BasicPrintVisitor(rows, std::move(separator), firstRowIndex) {
  m_SourceNames = sourceNames;
}

// Flushing here means a stream visitor's last rows reach the stream without a call to flush.
BasicPrintVisitor::~BasicPrintVisitor() { flush(); }

// Open addressing with linear probing over a power-of-two table, where an entry of length 0 is
// empty and ends the search. Names belong to one data set at a time, so a null or different data
// set finds nothing. The loop ends because keep grows the table before it is three quarters full,
// so an empty entry always exists; before any keep, m_DataSet is null and any non-null data set is
// turned away before the table is touched.
std::string_view SourceNames::find(const vexaov::TraceDataSet* dataSet, int sourceId) const {
  if (!dataSet || dataSet != m_DataSet.get()) return std::string_view();
  for (std::size_t i = slotOf(sourceId);; i = (i + 1) & (m_Entries.size() - 1)) {
    const Entry& entry = m_Entries[i];
    if (entry.length == 0) return std::string_view();
    if (entry.id == sourceId) return std::string_view(entry.name, entry.length);
  }
}

void SourceNames::keep(const std::shared_ptr<vexaov::TraceDataSet>& dataSet, int sourceId, std::string_view name) {
  // Length 0 marks an empty entry, so empty names cannot be kept; a name longer than kNameRoom
  // would not fit an entry's buffer.
  if (!dataSet || name.empty() || name.size() > kNameRoom) return;
  // A different data set drops every name of the previous one and starts over with 64 empty
  // entries.
  if (dataSet != m_DataSet) {
    m_DataSet = dataSet;
    m_Entries.assign(64, Entry());
    m_Used = 0;
  }
  // Example: with 64 entries and 48 names, adding the 49th gives 4 * 49 = 196 > 192, so the table
  // first doubles to 128.
  if (4 * (m_Used + 1) > 3 * m_Entries.size()) grow();
  std::size_t i = slotOf(sourceId);
  while (m_Entries[i].length != 0) {
    // An id that is already present keeps its first name; the new one is dropped.
    if (m_Entries[i].id == sourceId) return;
    i = (i + 1) & (m_Entries.size() - 1);
  }
  m_Entries[i].id = sourceId;
  m_Entries[i].length = static_cast<std::uint8_t>(name.size());
  std::memcpy(m_Entries[i].name, name.data(), name.size());
  ++m_Used;
}

// The doubled empty table is swapped in, and each used entry of the old one is probed into it
// again, because positions follow the new size's mask.
void SourceNames::grow() {
  std::vector<Entry> old(m_Entries.size() * 2);
  old.swap(m_Entries);
  for (const Entry& entry : old) {
    if (entry.length == 0) continue;
    std::size_t i = slotOf(entry.id);
    while (m_Entries[i].length != 0) i = (i + 1) & (m_Entries.size() - 1);
    m_Entries[i] = entry;
  }
}

// spill runs first so that the text holds everything written. A visitor over a caller's string
// stops there and leaves the rows in that string. A visitor with a sink writes the text and clears
// it, which keeps its room for the next rows.
void BasicPrintVisitor::flush() {
  m_Output.spill();
  if (!m_Sink) return;
  std::string& text = m_Output.text();
  if (text.empty()) return;
  m_Sink->write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
}

// m_Description is reused, so the returned reference is good only until the next describe or the
// next assignment to m_Description.
const std::string& BasicPrintVisitor::describe(vexaov::TraceEvent& event) {
  m_Description.clear();
  event.appendDescription(m_Description);
  return m_Description;
}

// Swaps the text out, so the visitor goes on with an empty text.
std::string BasicPrintVisitor::takeText() {
  std::string text;
  text.swap(m_Output.text());
  return text;
}

// Prints at most once per visitor, and flushes at once so the header reaches a stream ahead of any
// row.
void BasicPrintVisitor::printHeader() {
  if (m_HeaderPrinted) return;
  for (const char* header : kHeaders) m_Output << header << m_Separator;
  m_Output << '\n';
  m_HeaderPrinted = true;
  flush();
}

void BasicPrintVisitor::printIndexAndSource(vexaov::TraceEvent& event) {
  // The index text is made from m_RowIndex before the increment below, so the row carries the
  // index it was started with.
  const std::string_view index = m_IndexText.text(m_RowIndex);
  refreshSourceName(event, event.findTraceDataSet(), event.getTraceSourceId());
  ++m_RowIndex;
  // The one-piece path needs a single-character separator and a source cell that is kept; it falls
  // back to streaming when the output has no room.
  if (m_Separator.single() && m_SourceCell.kept()) {
    if (char* at = m_Output.room(kIndexAndSourceRoom)) {
      m_Output.advance(putIndexAndSource(at));
      return;
    }
  }
  // When the source cell holds no name, the full name in m_SourceName is streamed instead.
  m_Output << index << m_Separator << (m_SourceCell.kept() ? m_SourceCell.view() : std::string_view(m_SourceName));
}

void BasicPrintVisitor::lookUpSourceName(vexaov::TraceEvent& event, const vexaov::TraceDataSet* dataSet,
                                         int sourceId) {
  // The shared cache is asked first; only on a miss does the event write its own name, and a miss
  // with an empty name counts as not found.
  const std::string_view kept = m_SourceNames ? m_SourceNames->find(dataSet, sourceId) : std::string_view();
  bool found;
  if (!kept.empty()) {
    m_SourceCell.assign(kept);  // a kept name is short enough for the cell: m_SourceName is not needed
    found = true;
  } else {
    m_SourceName.clear();
    event.appendTraceSourceName(m_SourceName);
    m_SourceCell.assign(m_SourceName);
    found = !m_SourceName.empty();
  }
  // The data set is held while its name is kept, so that its address cannot come back as another data set's.
  if (dataSet && found) {
    // The held owner is only replaced when the data set changes, since getTraceDataSet yields a
    // shared owner each time it is called.
    if (dataSet != m_SourceDataSet.get()) m_SourceDataSet = event.getTraceDataSet();
    m_SourceId = sourceId;
    // A name the event produced is also stored in the shared cache, under the data set just held.
    if (m_SourceNames && kept.empty()) m_SourceNames->keep(m_SourceDataSet, sourceId, m_SourceName);
  } else {
    // With no data set or no name, nothing is held, and putFixedRow then declines its one-piece
    // row because m_SourceDataSet is empty.
    m_SourceDataSet.reset();
  }
}

void BasicPrintVisitor::printCommonColumns(vexaov::TraceEvent& event) {
  printIndexAndSource(event);
  printKeyCells(event);
}

void BasicPrintVisitor::printKeyCells(vexaov::TraceEvent& event) {
  std::string_view type, leftKey, rightKey;
  // viewKeyCells hands out views without copies where the event offers them; otherwise the getters
  // are used.
  if (event.viewKeyCells(type, leftKey, rightKey)) {
    printKeyCells(type, leftKey, rightKey);
  } else {
    printKeyCells(event.getTypeName(), event.getLeftHandKey(), event.getRightHandKey());
  }
}

// Each cell is preceded by its separator and nothing follows the right-hand key, so the room
// counts the cells plus three separators; beginRow adds the separator before Description itself.
void BasicPrintVisitor::printKeyCells(std::string_view type, std::string_view leftKey, std::string_view rightKey) {
  if (m_Separator.single()) {
    if (char* at = m_Output.room(type.size() + leftKey.size() + rightKey.size() + 3)) {
      const char separator = m_Separator.text()[0];
      *at++ = separator;
      at = RowText::put(at, type);
      *at++ = separator;
      at = RowText::put(at, leftKey);
      *at++ = separator;
      m_Output.advance(RowText::put(at, rightKey));
      return;
    }
  }
  m_Output << m_Separator << type << m_Separator << leftKey << m_Separator << rightKey;
}

// A two-entry memo compared by the address and length of each view, not by content: it hits only
// when an event hands out the very same views again. A miss overwrites the older entry in turn.
inline const BasicPrintVisitor::KeyCells* BasicPrintVisitor::keyCellsFor(std::string_view type, std::string_view leftKey,
                                                                  std::string_view rightKey) {
  const auto same = [](std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); };
  const auto holds = [&](const KeyCells& kept) {
    return kept.cells.kept() && same(type, kept.type) && same(leftKey, kept.left) && same(rightKey, kept.right);
  };
  if (holds(m_KeyCells[0])) return &m_KeyCells[0];
  if (holds(m_KeyCells[1])) return &m_KeyCells[1];
  return keepKeyCells(type, leftKey, rightKey);
}

// On success the cells include the separator before Description; any miss returns false so that
// beginRow writes the cells piece by piece.
bool BasicPrintVisitor::putFixedKeyCells(vexaov::TraceEvent& event) {
  if (!m_Separator.single()) return false;
  std::string_view type, leftKey, rightKey;
  if (!event.viewKeyCells(type, leftKey, rightKey)) return false;
  const KeyCells* kept = keyCellsFor(type, leftKey, rightKey);
  if (!kept) return false;
  char* at = m_Output.room(kept->cells.kRoom);
  if (!at) return false;
  m_Output.advance(kept->cells.put(at));
  return true;
}

// The whole row goes into one room: index and source, the kept key cells, the description that the
// event puts after the opening quote, then the cell end and row end. Any failed step returns false
// before m_RowIndex moves, so printTextRowInPieces can write the same row again from the start.
bool BasicPrintVisitor::putFixedRow(vexaov::TraceEvent& event) {
  vexaov::TraceEvent::RowFacts facts;
  if (!event.viewRowFacts(facts)) return false;
  refreshSourceName(event, facts.dataSet, facts.sourceId);
  if (!m_SourceCell.kept() || !m_SourceDataSet) return false;
  const KeyCells* const keys = keyCellsFor(facts.typeName, facts.leftHandKey, facts.rightHandKey);
  if (!keys) return false;
  char* at = m_Output.room(kIndexAndSourceRoom + decltype(keys->cells)::kRoom + kPutRoom + 3 + kRowEndRoom);
  if (!at) return false;
  // Where the event cannot put its description, nothing of the row counts (the pieces past the end of the gathered
  // text are only scratch) and the caller writes the row the long way.
  m_IndexText.text(m_RowIndex);
  char* const quote = keys->cells.put(putIndexAndSource(at));
  char* const end = event.putDescription(quote + 1, kPutRoom - 1);
  if (!end) return false;
  ++m_RowIndex;
  m_Output.advance(putTextCellEnd(quote, end, facts.index));
  return true;
}

const BasicPrintVisitor::KeyCells* BasicPrintVisitor::keepKeyCells(std::string_view type, std::string_view leftKey,
                                                                   std::string_view rightKey) {
  // Entries are overwritten in turn, 0 then 1 then 0, so the newer of the two kept sets survives a
  // miss.
  KeyCells& kept = m_KeyCells[m_NextKeyCells];
  m_NextKeyCells ^= 1;
  // Each cell after its separator, and the separator before the Description cell.
  char cells[decltype(kept.cells)::kRoom];
  // The +4 counts the three separators before the cells and the one before Description; a set that
  // does not fit clears the entry so that it can never match.
  if (type.size() + leftKey.size() + rightKey.size() + 4 > sizeof cells) {
    kept.cells.clear();
    return nullptr;
  }
  char* at = cells;
  for (std::string_view cell : {type, leftKey, rightKey}) {
    *at++ = m_Separator.text()[0];
    at = RowText::put(at, cell);
  }
  *at++ = m_Separator.text()[0];
  kept.type = type;
  kept.left = leftKey;
  kept.right = rightKey;
  return kept.cells.assign(std::string_view(cells, static_cast<std::size_t>(at - cells))) ? &kept : nullptr;
}

// Leaves the output at the start of the Description cell: the header if it is still owed, index
// and source, the key cells, and the separator after them.
void BasicPrintVisitor::beginRow(vexaov::TraceEvent& event) {
  if (!m_HeaderPrinted) printHeader();
  printIndexAndSource(event);
  if (putFixedKeyCells(event)) return;
  printKeyCells(event);
  m_Output << m_Separator;
}

void BasicPrintVisitor::printRowEnd(vexaov::TraceEvent& event) { printRowEnd(event, std::string_view()); }

// The last cell is the event's own getIndex value, not the row number m_RowIndex, followed by a
// closing separator and the newline.
char* BasicPrintVisitor::putRowEnd(char* at, std::uint64_t index) {
  const char separator = m_Separator.text()[0];
  *at++ = separator;
  at = m_RowEndText.put(at, index);
  at[0] = separator;
  at[1] = '\n';
  return at + 2;
}

// `cells` goes just before the row end; callers pass m_TextCellEnd here to close a description and
// write the two empty address cells in the same step.
void BasicPrintVisitor::printRowEnd(vexaov::TraceEvent& event, std::string_view cells) {
  const std::uint64_t index = event.getIndex();
  if (m_Separator.single()) {
    if (char* at = m_Output.room(cells.size() + kRowEndRoom)) {
      m_Output.advance(putRowEnd(RowText::put(at, cells), index));
      return;
    }
  }
  m_Output << cells << m_Separator;
  m_Output.decimal(index);
  m_Output << m_Separator << '\n';
}

void BasicPrintVisitor::printQuoted(std::string_view text) {
  printQuoted(text, text.find('"') != std::string_view::npos);
}

// Example in csv: a"b is written as "a""b"; with any other separator the text goes between the
// quotes unchanged.
void BasicPrintVisitor::printQuoted(std::string_view text, bool holdsQuote) {
  m_Output << '"';
  if (m_Csv && holdsQuote) {
    for (char c : text) {
      if (c == '"') m_Output << '"';
      m_Output << c;
    }
  } else {
    m_Output << text;
  }
  m_Output << '"';
}

// Counting cells from Index, 5 separators put the text under Description and 3 put it under
// Left-hand key; in csv the text is quoted.
void BasicPrintVisitor::printContinuationLine(int separators, std::string_view text) {
  for (int i = 0; i < separators; ++i) m_Output << m_Separator;
  if (m_Csv) {
    printQuoted(text);
  } else {
    m_Output << text;
  }
  m_Output << '\n';
}

void BasicPrintVisitor::printTextDescription(std::string_view text, std::string_view::size_type cut,
                                             bool prefixHoldsQuote, bool holdsQuote) {
  // Example: for "a,b;c" the cut is 3 and the cell is "a,b"; a cut of 0 or of 500 or more puts the
  // whole text in the cell.
  if (cut >= 1 && cut < 500) {
    printQuoted(text.substr(0, cut), prefixHoldsQuote);
  } else {
    printQuoted(text, holdsQuote);
  }
  m_Output << m_Separator << m_Separator;
}

// Example: for "a,b;c,d" the cut is 3. From 4 the next comma is at 5 and there is no semicolon, so
// "c" is printed; from 6 nothing is left to find, so "d" runs to the end.
void BasicPrintVisitor::printTextContinuation(std::string_view text, std::string_view::size_type cut) {
  if (cut == 0) return;
  std::string_view::size_type start = cut + 1;
  while (start < text.size()) {
    const auto comma = text.find(',', start);
    const auto semicolon = text.find(';', start);
    std::string_view::size_type end;
    if (comma == std::string_view::npos && semicolon == std::string_view::npos) {
      end = text.size();
    } else {
      end = std::max(comma == std::string_view::npos ? 0 : comma,
                     semicolon == std::string_view::npos ? 0 : semicolon);
    }
    // A delimiter sitting right at start gives an empty piece, which ends the lines.
    if (end <= start) break;
    printContinuationLine(5, text.substr(start, end - start));
    start = end + 1;
  }
}

void BasicPrintVisitor::printSentenceDescription(std::string_view text) {
  // The cell holds the text up to its first '.', or all of it when there is none.
  const auto stop = text.find('.');
  printQuoted(stop == std::string_view::npos ? text : text.substr(0, stop));
  m_Output << m_Separator << m_Separator;
}

// Example: "Start. a; b." shows "Start" in the row, then the lines "a" and "b". Leading spaces of
// each piece are skipped, and an empty piece or the end of the text stops the lines.
void BasicPrintVisitor::printSentenceContinuation(std::string_view text) {
  auto delimiter = text.find_first_of(";.");
  if (delimiter == std::string_view::npos || delimiter + 1 == text.size()) return;
  for (;;) {
    std::string_view::size_type start = delimiter + 1;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start >= text.size()) return;
    auto next = text.find_first_of(";.", start);
    if (next == std::string_view::npos) next = text.size();
    if (next == start) return;
    printContinuationLine(3, text.substr(start, next - start));
    if (next >= text.size()) return;
    delimiter = next;
  }
}

// The whole description goes in one quoted cell: nothing is cut and no lines follow.
void BasicPrintVisitor::printQuotedTextRow(vexaov::TraceEvent& event) {
  const std::string& text = describe(event);
  beginRow(event);
  printQuoted(text);
  m_Output << m_Separator << m_Separator;
  printRowEnd(event);
}

void BasicPrintVisitor::printTextRow(vexaov::TraceEvent& event) {
  // The one-piece row needs a header already written and a single-character separator; otherwise,
  // or when it declines, the row is built in pieces.
  if (m_HeaderPrinted && m_Separator.single() && putFixedRow(event)) return;
  printTextRowInPieces(event);
}

void BasicPrintVisitor::printTextRowInPieces(vexaov::TraceEvent& event) {
  beginRow(event);
  // A description the event can put into the gathered pieces holds nothing to cut or double: its cell is written
  // as it stands.
  if (m_Separator.single()) {
    // The cell, its closing quote, the two empty address cells and the row end in one run of pieces.
    if (char* const quote = m_Output.room(kPutRoom + 3 + kRowEndRoom)) {
      if (char* const end = event.putDescription(quote + 1, kPutRoom - 1)) {
        m_Output.advance(putTextCellEnd(quote, end, event.getIndex()));
        return;
      }
    }
  } else if (char* const quote = m_Output.room(kPutRoom)) {
    // With a longer separator the description is still put in one piece after its opening quote,
    // and m_TextCellEnd closes it through printRowEnd.
    if (char* const end = event.putDescription(quote + 1, kPutRoom - 1)) {
      *quote = '"';
      m_Output.advance(end);
      printRowEnd(event, m_TextCellEnd);
      return;
    }
  }
  printAppendedTextCell(event);
}

void BasicPrintVisitor::printAppendedTextCell(vexaov::TraceEvent& event) {
  // The description goes straight into the text after the opening quote of its cell. Most hold no "," or ";" to
  // cut them at and no quote to double: the cell is closed where it stands. Any other is taken back out and written
  // in its cut form.
  m_Output << '"';
  std::string& rows = m_Output.text();
  const std::size_t start = rows.size();
  event.appendDescription(rows);
  const std::string_view written(rows.data() + start, rows.size() - start);
  const TextMarks marks(written);
  const auto cut = marks.firstCut();
  // Quotes matter only in csv, the one case where printQuoted doubles them.
  if (cut == 0 && !(m_Csv && marks.quoteWithin(written.size()))) {
    printRowEnd(event, m_TextCellEnd);
    return;
  }
  // The text is copied out before the resize because `written` points into `rows`; the resize
  // drops the opening quote as well, since printTextDescription writes its own.
  m_Description.assign(written);
  rows.resize(start - 1);
  const std::string& text = m_Description;
  printTextDescription(text, cut, marks.quoteWithin(cut), marks.quoteWithin(text.size()));
  printRowEnd(event);
  printTextContinuation(text, cut);
}

void BasicPrintVisitor::visit(vexaov::InfoEvent& event) { printTextRow(event); }
void BasicPrintVisitor::visit(vexaov::CustomEvent& event) { printTextRow(event); }

void BasicPrintVisitor::visit(vexaov::ErrorEvent& event) {
  const std::string& text = describe(event);
  beginRow(event);
  // The error text is written bare; in csv a text with a quote or separator is quoted so the file stays valid.
  if (m_Csv && text.find_first_of("\",\n") != std::string::npos) {
    printQuoted(text);
  } else {
    m_Output << text;
  }
  m_Output << m_Separator << m_Separator;
  printRowEnd(event);
}

void BasicPrintVisitor::visit(vexaov::SoftwareContextEvent& event) { printQuotedTextRow(event); }

void BasicPrintVisitor::visit(vexaov::AsmDataValueEvent& event) { printQuotedTextRow(event); }

void BasicPrintVisitor::visit(vexaov::AsmDataAddressEvent& event) { printQuotedTextRow(event); }

void BasicPrintVisitor::visit(vexaov::AsmDataTraceEvent& event) { printQuotedTextRow(event); }

void BasicPrintVisitor::visit(vexaov::AsmDataWriteEvent& event) {
  visit(static_cast<vexaov::AsmDataTraceEvent&>(event));
}
void BasicPrintVisitor::visit(vexaov::AsmDataReadEvent& event) {
  visit(static_cast<vexaov::AsmDataTraceEvent&>(event));
}

void BasicPrintVisitor::visit(vexaov::AsmCOFProgramTraceEvent& event) {
  vexaov::AsmProgramTraceEvent::CodeKey key;
  // A key is looked for only when a kept set is given; a found key whose rows are kept skips all
  // instruction look-ups.
  const bool keyed = m_KeptRows && event.findCodeKey(key, &m_ExecutableMemo);
  if (keyed && printKeptRows(event, key)) return;
  ov_sym_service::Instruction source, target;
  m_Executed.clear();
  if (event.findBranchInstructions(source, target) && event.listExecutedInstructions(m_Executed)) {
    // The row and its lines straight from the handles: no info is made.
    beginRow(event);
    // The text from cellsStart to cellsEnd covers Description through Destination, and the text
    // from linesStart on covers the instruction lines; keepRows stores exactly these two slices.
    const std::size_t cellsStart = m_Output.size();
    printQuoted("Branch from " + functionNameOf(source) + " to " + functionNameOf(target));
    m_Output << m_Separator << "0x";
    m_Output.hex(event.getSourceAddress());
    m_Output << m_Separator << "0x";
    m_Output.hex(event.getTargetAddress());
    const std::size_t cellsEnd = m_Output.size();
    printRowEnd(event);
    const std::size_t linesStart = m_Output.size();
    bool marked = false;
    // The loop stops after a marked line, and a line is marked only when the last executed
    // instruction sits at the source address; otherwise a non-null source handle adds its own
    // marked line below.
    for (std::size_t i = 0; i < m_Executed.size() && !marked; ++i) {
      const std::uint64_t address = m_Executed[i].get_runtime_address();
      marked = i + 1 == m_Executed.size() && address == event.getSourceAddress();
      printInstructionLine(address, disassemblyOf(m_Executed[i]), marked, event.getTargetAddress());
    }
    if (!marked && source)
      printInstructionLine(source.get_runtime_address(), disassemblyOf(source), true, event.getTargetAddress());
    if (keyed) keepRows(key, cellsStart, cellsEnd, linesStart);
    return;
  }
  // The fallback builds the row from info objects that the event makes.
  const std::string description =
      "Branch from " + functionNameOf(event.getSrcInstInfo()) + " to " + functionNameOf(event.getTargInstInfo());
  beginRow(event);
  printQuoted(description);
  m_Output << m_Separator << "0x";
  m_Output.hex(event.getSourceAddress());
  m_Output << m_Separator << "0x";
  m_Output.hex(event.getTargetAddress());
  printRowEnd(event);
  printBranchInstructions(event);
}

void BasicPrintVisitor::visit(vexaov::AsmInterruptEvent& event) {
  visit(static_cast<vexaov::AsmCOFProgramTraceEvent&>(event));
}
void BasicPrintVisitor::visit(vexaov::AsmBranchEvent& event) {
  visit(static_cast<vexaov::AsmCOFProgramTraceEvent&>(event));
}
void BasicPrintVisitor::visit(vexaov::AsmFunctionReturnEvent& event) {
  visit(static_cast<vexaov::AsmCOFProgramTraceEvent&>(event));
}
void BasicPrintVisitor::visit(vexaov::AsmFunctionCallEvent& event) {
  visit(static_cast<vexaov::AsmCOFProgramTraceEvent&>(event));
}

void BasicPrintVisitor::visit(vexaov::AsmLinearProgramTraceEvent& event) {
  vexaov::AsmProgramTraceEvent::CodeKey key;
  const bool keyed = m_KeptRows && event.findCodeKey(key, &m_ExecutableMemo);
  if (keyed && printKeptRows(event, key)) return;
  m_Executed.clear();
  if (event.listExecutedInstructions(m_Executed)) {
    // Every instruction's line straight from its handle: no info is made per instruction.
    beginRow(event);
    const std::size_t cellsStart = m_Output.size();
    printQuoted("Function " + functionNameOf(m_Executed.back()));
    m_Output << m_Separator << "0x";
    m_Output.hex(event.getAddress());
    // The separator after the address leaves the Destination cell empty.
    m_Output << m_Separator;
    const std::size_t cellsEnd = m_Output.size();
    printRowEnd(event);
    const std::size_t linesStart = m_Output.size();
    for (const ov_sym_service::Instruction& instruction : m_Executed) {
      printInstructionLine(instruction.get_runtime_address(), disassemblyOf(instruction));
    }
    if (keyed) keepRows(key, cellsStart, cellsEnd, linesStart);
    return;
  }
  const auto& history = event.getExecHistInstInfo();
  const std::string name = history.empty() ? std::string(kNoDebugInfo) : functionNameOf(history.back());
  beginRow(event);
  printQuoted("Function " + name);
  m_Output << m_Separator << "0x";
  m_Output.hex(event.getAddress());
  m_Output << m_Separator;
  printRowEnd(event);
  printLinearInstructions(event);
}

bool BasicPrintVisitor::printKeptRows(vexaov::AsmProgramTraceEvent& event,
                                      const vexaov::AsmProgramTraceEvent::CodeKey& key) {
  // Kept rows match only when the key is the same in every field and the separator is the same.
  const KeptProgramRows::Rows* kept = m_KeptRows->find(key, m_Separator.text());
  if (!kept) return false;
  beginRow(event);
  m_Output << kept->cells;
  // Only the cells between the key cells and the row end come from the kept text; the index,
  // source, key cells and the event's own index are written for this event.
  printRowEnd(event);
  m_Output << kept->lines;
  return true;
}

void BasicPrintVisitor::keepRows(const vexaov::AsmProgramTraceEvent::CodeKey& key, std::size_t cellsStart,
                                 std::size_t cellsEnd, std::size_t linesStart) {
  // The kept text is sliced from what this event has just written, at the offsets the visit
  // recorded.
  const std::string& text = m_Output.text();
  const std::string_view written(text);
  m_KeptRows->keep(key, m_Separator.text(), written.substr(cellsStart, cellsEnd - cellsStart),
                   written.substr(linesStart));
}

// These events write no row; with PerEvent numbering appendRowsWith still counts their index.
void BasicPrintVisitor::visit(vexaov::SignalEvent&) {}
void BasicPrintVisitor::visit(vexaov::HardwareContextEvent& event) { visit(static_cast<vexaov::ContextEvent&>(event)); }
void BasicPrintVisitor::visit(vexaov::ContextEvent&) {}
void BasicPrintVisitor::visit(vexaov::TraceEvent&) {}

void BasicPrintVisitor::printLinearInstructions(vexaov::AsmProgramTraceEvent& event) {
  for (const auto& instruction : event.getExecHistInstInfo()) {
    if (!instruction) continue;
    // An entry that is null or throws is left out; the remaining lines still print.
    try {
      printInstructionLine(instruction->getRuntimeAddress(), instruction->getDisassembly());
    } catch (const vexaov::Exception&) {
      // An instruction that cannot describe itself (no executable behind it) is left out.
    }
  }
}

// A line is "0x", the address in hex, a space and the text, plus "   --> 0x" and the target for
// the line that marks the branch; it is written under the Description column.
void BasicPrintVisitor::printInstructionLine(std::uint64_t address, const std::string& text, bool marksBranch,
                                             std::uint64_t target) {
  m_Line.assign("0x");
  vexaov::text::appendHex(m_Line, address);
  m_Line += ' ';
  m_Line += text;
  if (marksBranch) {
    m_Line += "   --> 0x";
    vexaov::text::appendHex(m_Line, target);
  }
  printContinuationLine(5, m_Line);
}

void BasicPrintVisitor::printBranchInstructions(vexaov::AsmCOFProgramTraceEvent& event) {
  const std::uint64_t source = event.getSourceAddress();
  const auto& history = event.getExecHistInstInfo();
  for (std::size_t i = 0; i < history.size(); ++i) {
    const auto& instruction = history[i];
    if (!instruction) continue;
    try {
      const std::uint64_t address = instruction->getRuntimeAddress();
      // This is the info-object form of the handle path in visit: it returns after the marked
      // line, and only otherwise does the source instruction add a marked line.
      const bool marksBranch = i + 1 == history.size() && address == source;
      printInstructionLine(address, instruction->getDisassembly(), marksBranch, event.getTargetAddress());
      if (marksBranch) return;
    } catch (const vexaov::Exception&) {
    }
  }
  const auto sourceInstruction = event.getSrcInstInfo();
  if (!sourceInstruction) return;
  try {
    printInstructionLine(sourceInstruction->getRuntimeAddress(), sourceInstruction->getDisassembly(), true,
                         event.getTargetAddress());
  } catch (const vexaov::Exception&) {
  }
}

Ov2PrintVisitor::~Ov2PrintVisitor() = default;

// Custom events are split at '.' and ';' into sentences here, rather than at "," and ";" as in
// BasicPrintVisitor.
void Ov2PrintVisitor::visit(vexaov::CustomEvent& event) {
  const std::string& text = describe(event);
  beginRow(event);
  printSentenceDescription(text);
  printRowEnd(event);
  printSentenceContinuation(text);
}

namespace {

template <class Visitor>
std::uint64_t appendRowsWith(const std::shared_ptr<vexaov::TraceEvent>* first,
                             const std::shared_ptr<vexaov::TraceEvent>* last, const std::string& separator,
                             std::uint64_t rowIndex, RowNumbering numbering, std::string& rows,
                             SourceNames* sourceNames, KeptProgramRows* keptRows) {
  // One visitor for the whole run: it appends to `rows` and keeps its description text from row to row.
  Visitor visitor(rows, separator, rowIndex, sourceNames);
  // The rows are appended after a header written elsewhere, so no header goes into them.
  visitor.setHeaderPrinted(true);
  visitor.setKeptRows(keptRows);
  std::string reason;  // of a failed row; made once for the run, not per row
  for (const auto* at = first; at != last; ++at) {
    // PerEvent moves the index on by one per event; PerRow takes the visitor's nextIndex after the
    // event, so a visitor that counts several rows decides the next index.
    const std::uint64_t index = rowIndex;
    // A null event gets a placeholder line in place of its row.
    if (!*at) {
      std::string& text = visitor.rows();
      text += "NULL trace event";
      text += separator;
      text += '\n';
      if (numbering == RowNumbering::PerEvent) ++rowIndex;
      continue;
    }
    visitor.setNextIndex(index);
    const std::size_t rowStart = visitor.rowsSize();
    const char* failure = nullptr;
    try {
      (*at)->accept(static_cast<vexaov::TraceEventVisitor&>(visitor));
    } catch (const std::exception& e) {
      failure = "ERROR: cannot describe trace event: ";
      reason = e.what();
    } catch (...) {
      failure = "ERROR: cannot describe trace event";
      reason.clear();
    }
    if (failure) {
      // An error line stands in place of the row and takes its index.
      std::string& text = visitor.rows();
      // Whatever part of the row was written before the throw is cut away, so the error line
      // stands alone.
      text.resize(rowStart);
      text += failure;
      text += reason;
      text += separator;
      text += '\n';
      rowIndex = index + 1;
    } else {
      rowIndex = numbering == RowNumbering::PerEvent ? index + 1 : visitor.nextIndex();
    }
  }
  // There is no sink, so flush only spills the pending pieces into `rows`.
  visitor.flush();
  return rowIndex;
}

}  // namespace

std::uint64_t appendEventRows(RowStyle style, const std::shared_ptr<vexaov::TraceEvent>* first,
                              const std::shared_ptr<vexaov::TraceEvent>* last, const std::string& separator,
                              std::uint64_t rowIndex, RowNumbering numbering, std::string& rows,
                              SourceNames* sourceNames, KeptProgramRows* keptRows) {
  // Any style other than Ov2 uses BasicPrintVisitor.
  if (style == RowStyle::Ov2) {
    return appendRowsWith<Ov2PrintVisitor>(first, last, separator, rowIndex, numbering, rows, sourceNames, keptRows);
  }
  return appendRowsWith<BasicPrintVisitor>(first, last, separator, rowIndex, numbering, rows, sourceNames, keptRows);
}

std::string formatEventRow(RowStyle style, const std::shared_ptr<vexaov::TraceEvent>& event,
                           const std::string& separator, std::uint64_t rowIndex, std::uint64_t* nextIndex) {
  std::string text;
  // One event with PerRow numbering and neither source names nor kept rows; nextIndex, when given,
  // receives the index after its rows.
  const std::uint64_t next = appendEventRows(style, &event, &event + 1, separator, rowIndex, RowNumbering::PerRow, text);
  if (nextIndex) *nextIndex = next;
  return text;
}

}  // namespace zelkor
