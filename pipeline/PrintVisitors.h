#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analysisdata/TextAppend.h"
#include "analysisdata/TraceEvents.h"
#include "pipeline/KeptProgramRows.h"

namespace zelkor {

// The cell separator. txt and csv use one character, written as a character rather than as a text of one.
class Separator {
 public:
  explicit Separator(std::string text) : m_Text(std::move(text)), m_Single(m_Text.size() == 1) {}
  const std::string& text() const { return m_Text; }
  bool single() const { return m_Single; }

 private:
  std::string m_Text;
  bool m_Single;
};

// The text of the rows a visitor writes, appended to one string (the visitor's own, handed to the stream in one
// write, or the caller's). Cells are gathered in a small buffer of its own and moved to the string in stretches:
// a row is some twenty short pieces, and a call into the string per piece costs more than the rest of the row.
class RowText {
 public:
  explicit RowText(std::string& target) : m_Text(&target) {}
  RowText(const RowText&) = delete;
  RowText& operator=(const RowText&) = delete;

  RowText& operator<<(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  RowText& operator<<(const std::string& text) {
    append(text.data(), text.size());
    return *this;
  }
  RowText& operator<<(const char* text) { return *this << std::string_view(text); }
  RowText& operator<<(const Separator& separator) {
    return separator.single() ? *this << separator.text()[0] : *this << separator.text();
  }
  RowText& operator<<(char c) {
    if (m_Used == sizeof m_Pending) spill();
    m_Pending[m_Used++] = c;
    return *this;
  }
  void decimal(std::uint64_t value);
  void hex(std::uint64_t value);
  // Room for `size` more characters in the gathered pieces, for a run of short pieces written with `put` without a
  // test per piece; nullptr when `size` is more than the pieces can hold. `advance` takes the end of what was put.
  char* room(std::size_t size) {
    if (size > sizeof m_Pending) return nullptr;
    if (sizeof m_Pending - m_Used < size) spill();
    return m_Pending + m_Used;
  }
  void advance(char* end) { m_Used = static_cast<std::size_t>(end - m_Pending); }
  static char* put(char* at, std::string_view text) {
    copyShort(at, text.data(), text.size());
    return at + text.size();
  }
  // Length of the whole text so far, gathered pieces included.
  std::size_t size() const { return m_Text->size() + m_Used; }
  // The whole text so far, gathered pieces included.
  std::string& text() {
    spill();
    return *m_Text;
  }
  // Moves the gathered pieces to the string.
  void spill() {
    if (m_Used == 0) return;
    m_Text->append(m_Pending, m_Used);
    m_Used = 0;
  }

 private:
  void append(const char* data, std::size_t size) {
    if (size > sizeof m_Pending - m_Used) {
      spill();
      if (size > sizeof m_Pending) {
        m_Text->append(data, size);
        return;
      }
    }
    copyShort(m_Pending + m_Used, data, size);
    m_Used += size;
  }
  // Most pieces are a separator or a short cell: copied here rather than through a call, in two overlapping moves
  // of fixed size that never read past the piece.
  static void copyShort(char* at, const char* data, std::size_t size) {
    if (size >= 8 && size <= 16) {
      std::memcpy(at, data, 8);
      std::memcpy(at + size - 8, data + size - 8, 8);
    } else if (size >= 4 && size < 8) {
      std::memcpy(at, data, 4);
      std::memcpy(at + size - 4, data + size - 4, 4);
    } else if (size > 0 && size < 4) {
      at[0] = data[0];
      at[size / 2] = data[size / 2];
      at[size - 1] = data[size - 1];
    } else if (size > 16) {  // an empty piece (a key cell, mostly) copies nothing and calls nothing
      std::memcpy(at, data, size);
    }
  }
  // Room for a number of up to 24 characters.
  char* reserveNumber() {
    if (sizeof m_Pending - m_Used < 24) spill();
    return m_Pending + m_Used;
  }

  std::string* m_Text;
  std::size_t m_Used = 0;
  char m_Pending[2048];
};

// A short text in a buffer of fixed size, written into a row with moves of that fixed size rather than of its own
// length: more than the text, but without a test of its length; what follows overwrites the rest.
template <std::size_t N>
class PaddedText {
 public:
  static constexpr std::size_t kRoom = N;
  // Keeps `text`; false, keeping nothing, where it is longer than the buffer.
  bool assign(std::string_view text) {
    m_Kept = text.size() <= N;
    m_Size = m_Kept ? text.size() : 0;
    std::memcpy(m_Text, text.data(), m_Size);
    return m_Kept;
  }
  bool kept() const { return m_Kept; }
  std::string_view view() const { return std::string_view(m_Text, m_Size); }
  void clear() {
    m_Kept = false;
    m_Size = 0;
  }
  // Writes the text to `at`, where kRoom characters fit; returns the end of the text.
  char* put(char* at) const {
    std::memcpy(at, m_Text, N);
    return at + m_Size;
  }

 private:
  char m_Text[N] = {};
  std::size_t m_Size = 0;
  bool m_Kept = false;
};

// Decimal text of a number that mostly grows by one from call to call, as row indexes do: the text of the last
// number is counted up in place instead of being made again from the number.
class CountingDecimal {
 public:
  std::string_view text(std::uint64_t value) {
    if (m_Length > 0 && m_Value != ~std::uint64_t(0) && value == m_Value + 1) {
      countUp();
    } else {
      m_Length = static_cast<std::size_t>(vexaov::text::putDecimal(m_Digits, value) - m_Digits);
    }
    m_Value = value;
    return std::string_view(m_Digits, m_Length);
  }
  static constexpr std::size_t kRoom = 24;
  // Writes the text of the last number to `at`, where kRoom characters fit, as a PaddedText does; returns its end.
  char* put(char* at) const {
    std::memcpy(at, m_Digits, kRoom);
    return at + m_Length;
  }

 private:
  void countUp() {
    std::size_t i = m_Length;
    while (i > 0 && m_Digits[i - 1] == '9') m_Digits[--i] = '0';
    if (i > 0) {
      ++m_Digits[i - 1];
    } else {
      m_Digits[0] = '1';  // all nines: one more digit, the others already zero
      m_Digits[m_Length++] = '0';
    }
  }

  std::uint64_t m_Value = 0;
  std::size_t m_Length = 0;
  char m_Digits[kRoom] = {};
};

// Decimal text of numbers that mostly share all digits but the last four with the number before them, as the
// timestamps of neighbouring rows do: the text of the digits before those four is kept and made again only when they
// change.
class RecentDecimal {
 public:
  // Room at `at` for the text: up to 20 digits, and the kept digits are copied whole.
  static constexpr std::size_t kRoom = 20;
  // Writes the text of `value` to `at`; returns its end.
  char* put(char* at, std::uint64_t value) {
    const std::uint64_t high = value / 10000;
    if (high == 0) return vexaov::text::putDecimal(at, value);
    if (high != m_High) {
      m_High = high;
      m_Length = static_cast<std::size_t>(vexaov::text::putDecimal(m_Digits, high) - m_Digits);
    }
    std::memcpy(at, m_Digits, kHighRoom);
    at += m_Length;
    vexaov::text::detail::putFourDigits(at, static_cast<std::uint32_t>(value - high * 10000));
    return at + 4;
  }

 private:
  static constexpr std::size_t kHighRoom = 16;  // digits of a 64-bit number over 10000
  std::uint64_t m_High = ~std::uint64_t(0);      // no quotient is this large: nothing kept yet
  std::size_t m_Length = 0;
  char m_Digits[24] = {};
};

// Names of the trace sources of one data set by id, for the Source cell, kept by a row writer from batch to batch:
// a trace may have thousands of sources (STM channels), and a name asked of the data set again at a change of
// source costs two reads of memory that the rows in between have pushed out of the caches, where a name kept here
// beside its id costs one. Only names found (not empty) and short enough for an entry are kept; sources are
// registered once and never replaced, so a name kept stays right.
class SourceNames {
 public:
  static constexpr std::size_t kNameRoom = 11;
  // The kept name of `sourceId` in `dataSet`; empty where none is kept.
  std::string_view find(const vexaov::TraceDataSet* dataSet, int sourceId) const;
  // Keeps `name` for `sourceId` in the data set; the names of any other data set are dropped.
  void keep(const std::shared_ptr<vexaov::TraceDataSet>& dataSet, int sourceId, std::string_view name);

 private:
  // Sixteen bytes, a quarter of a cache line, so that the table of thousands of sources stays small enough to be
  // found in the caches between changes of source.
  struct alignas(16) Entry {
    std::int32_t id = 0;
    std::uint8_t length = 0;  // 0: a free entry
    char name[kNameRoom] = {};
  };
  static_assert(sizeof(Entry) == 16, "four entries to a cache line");
  std::size_t slotOf(int sourceId) const {
    return static_cast<std::size_t>((std::uint64_t(std::uint32_t(sourceId)) * 0x9E3779B97F4A7C15ull) >> 32) &
           (m_Entries.size() - 1);
  }
  void grow();

  std::shared_ptr<vexaov::TraceDataSet> m_DataSet;  // held, so that its address cannot come back as another's
  std::vector<Entry> m_Entries;                     // open addressing; a power of two, at most three quarters full
  std::size_t m_Used = 0;
};

// Writes one row of nine cells per visited event (and, for some kinds, further lines below it):
//   Index, Source, Type, Left-hand key, Right-hand key, Description, Address, Destination, Timestamp
// every cell followed by the separator ("\t" for txt, "," for csv).
class BasicPrintVisitor : public vexaov::ProgramTraceEventVisitor {
 public:
  BasicPrintVisitor(std::ostream& output, std::string separator, std::uint64_t firstRowIndex);
  // Appends the rows straight to `rows`, which must outlive the visitor; nothing is written to a stream.
  BasicPrintVisitor(std::string& rows, std::string separator, std::uint64_t firstRowIndex);
  // The same, looking source names up in `sourceNames` first and keeping those it asks for there.
  BasicPrintVisitor(std::string& rows, std::string separator, std::uint64_t firstRowIndex, SourceNames* sourceNames);
  // Writes what is still buffered.
  ~BasicPrintVisitor() override;

  // Writes the buffered text to the output stream (nothing for a visitor that appends to a caller's text).
  void flush();
  // Hands out the buffered text instead of writing it.
  std::string takeText();
  // The text written so far (the caller's for a visitor that appends to it); the visitor writes on after its end.
  std::string& rows() { return m_Output.text(); }
  // Length of that text, without moving gathered pieces.
  std::size_t rowsSize() const { return m_Output.size(); }

  void printHeader();
  void setHeaderPrinted(bool printed) { m_HeaderPrinted = printed; }
  std::uint64_t nextIndex() const { return m_RowIndex; }
  void setNextIndex(std::uint64_t index) { m_RowIndex = index; }
  // Program rows are looked up in `rows` first and kept there (one thread at a time); none kept where null.
  void setKeptRows(KeptProgramRows* rows) { m_KeptRows = rows; }

  void visit(vexaov::InfoEvent& event) override;
  void visit(vexaov::ErrorEvent& event) override;
  void visit(vexaov::CustomEvent& event) override;
  void visit(vexaov::SignalEvent& event) override;
  void visit(vexaov::SoftwareContextEvent& event) override;
  void visit(vexaov::HardwareContextEvent& event) override;
  void visit(vexaov::ContextEvent& event) override;
  void visit(vexaov::AsmDataValueEvent& event) override;
  void visit(vexaov::AsmDataAddressEvent& event) override;
  void visit(vexaov::AsmDataWriteEvent& event) override;
  void visit(vexaov::AsmDataReadEvent& event) override;
  void visit(vexaov::AsmDataTraceEvent& event) override;
  void visit(vexaov::AsmInterruptEvent& event) override;
  void visit(vexaov::AsmBranchEvent& event) override;
  void visit(vexaov::AsmFunctionReturnEvent& event) override;
  void visit(vexaov::AsmFunctionCallEvent& event) override;
  void visit(vexaov::AsmLinearProgramTraceEvent& event) override;
  void visit(vexaov::AsmCOFProgramTraceEvent& event) override;
  void visit(vexaov::TraceEvent& event) override;
  using vexaov::ProgramTraceEventVisitor::visit;

  virtual void printIndexAndSource(vexaov::TraceEvent& event);
  virtual void printLinearInstructions(vexaov::AsmProgramTraceEvent& event);
  virtual void printBranchInstructions(vexaov::AsmCOFProgramTraceEvent& event);

 protected:
  void printCommonColumns(vexaov::TraceEvent& event);
  // The Type, Left-hand key and Right-hand key cells, each after its separator.
  void printKeyCells(vexaov::TraceEvent& event);
  void printKeyCells(std::string_view type, std::string_view leftKey, std::string_view rightKey);
  // The same cells and the separator after them, from the event's fixed texts where it has such and the separator
  // is one character: false, with nothing written, otherwise.
  bool putFixedKeyCells(vexaov::TraceEvent& event);
  // Keeps those cells made of `type`, `leftKey` and `rightKey`; false where they do not fit. Seldom called (rows of
  // one kind come in runs): kept out of the row path.
  struct KeyCells;
  [[gnu::noinline]] const KeyCells* keepKeyCells(std::string_view type, std::string_view leftKey,
                                                 std::string_view rightKey);
  // The kept cells of those texts, kept now where they are not yet; nullptr where they do not fit.
  [[gnu::always_inline]] inline const KeyCells* keyCellsFor(std::string_view type, std::string_view leftKey,
                                                            std::string_view rightKey);
  // A whole text row, where the separator is one character, the header is written and the event tells its row facts
  // in one call and puts its description: every cell in one run of pieces, the cells those of beginRow and of the
  // put form of printTextRow. False, with nothing written, otherwise.
  bool putFixedRow(vexaov::TraceEvent& event);
  // Room given to an event that puts its description into the gathered pieces.
  static constexpr std::size_t kPutRoom = 256;
  // Looks the source name up again where the event's source (`sourceId` in `dataSet`) is not the one of the last
  // row.
  void refreshSourceName(vexaov::TraceEvent& event, const vexaov::TraceDataSet* dataSet, int sourceId) {
    // Rows of one source come in runs: the name is looked up when the source changes. A name once found stays, as
    // sources are registered once and never replaced; an empty answer (no source yet) is asked again next row.
    if (dataSet && dataSet == m_SourceDataSet.get() && sourceId == m_SourceId) return;
    lookUpSourceName(event, dataSet, sourceId);
  }
  // Room for the Index and Source cells written by putIndexAndSource.
  static constexpr std::size_t kIndexAndSourceRoom = CountingDecimal::kRoom + 1 + PaddedText<32>::kRoom;
  // Writes the text of the last index counted, a one-character separator and the kept Source cell to `at`; returns
  // the end.
  char* putIndexAndSource(char* at) {
    at = m_IndexText.put(at);
    *at++ = m_Separator.text()[0];
    return m_SourceCell.put(at);
  }
  // Closes a Description cell whose text was put between `quote` (its opening quote's place) and `end`, and writes
  // the two empty address cells and the row end for a one-character separator; returns the end.
  char* putTextCellEnd(char* quote, char* end, std::uint64_t index) {
    const char separator = m_Separator.text()[0];
    *quote = '"';
    end[0] = '"';
    end[1] = separator;
    end[2] = separator;
    return putRowEnd(end + 3, index);
  }
  [[gnu::noinline]] void lookUpSourceName(vexaov::TraceEvent& event, const vexaov::TraceDataSet* dataSet,
                                          int sourceId);
  // The Description cell of a text row from the event's appended description, cut where it holds "," or ";", and
  // the rest of the row.
  [[gnu::noinline]] void printAppendedTextCell(vexaov::TraceEvent& event);
  // Header (once), cells 1 to 5 and the separator before the Description cell.
  void beginRow(vexaov::TraceEvent& event);
  // A row whose Description cell is the start of the text, with the rest of the text on further lines.
  void printTextRow(vexaov::TraceEvent& event);
  // The same where putFixedRow cannot write it: cell by cell. Kept apart, so that the calls that end in
  // putFixedRow stay short.
  [[gnu::noinline]] void printTextRowInPieces(vexaov::TraceEvent& event);
  // A row whose Description cell is the event's whole text in quotes and whose address cells are empty.
  void printQuotedTextRow(vexaov::TraceEvent& event);
  void printRowEnd(vexaov::TraceEvent& event);
  // The same after `cells` (a text cell's closing quote and the separators of the empty address cells); with a
  // separator of one character the whole end is written as one run of pieces.
  void printRowEnd(vexaov::TraceEvent& event, std::string_view cells);
  // Room for the rest of a row written by putRowEnd: a separator, up to 20 digits, a separator and the line end.
  static constexpr std::size_t kRowEndRoom = 24;
  // Writes that rest for a one-character separator to `at`; returns its end.
  char* putRowEnd(char* at, std::uint64_t index);
  // A cell in double quotes; csv doubles any quote inside it so the file stays valid CSV.
  void printQuoted(std::string_view text);
  // The same, told whether the text holds a quote.
  void printQuoted(std::string_view text, bool holdsQuote);
  // The first cell of a text row and its further lines; `cut` is the later of the first "," and the first ";" (0
  // for a missing one); the flags say whether the text up to `cut` and the whole text hold a quote.
  void printTextDescription(std::string_view text, std::string_view::size_type cut, bool prefixHoldsQuote,
                            bool holdsQuote);
  void printTextContinuation(std::string_view text, std::string_view::size_type cut);
  void printSentenceDescription(std::string_view text);
  void printSentenceContinuation(std::string_view text);
  std::string continuationQuote() const { return m_Csv ? "\"" : ""; }
  void printContinuationLine(int separators, std::string_view text);
  // The line of one executed instruction: its address in hex and its text, and the target of the branch it marks.
  void printInstructionLine(std::uint64_t address, const std::string& text, bool marksBranch = false,
                            std::uint64_t target = 0);
  // The event's description in a text reused from row to row.
  const std::string& describe(vexaov::TraceEvent& event);
  // A program event's row and lines from the kept rows of its code; false, with nothing written, where none are kept.
  bool printKeptRows(vexaov::AsmProgramTraceEvent& event, const vexaov::AsmProgramTraceEvent::CodeKey& key);
  // Keeps the row just written for `key`: its cells from `cellsStart` to `cellsEnd` and its lines from `linesStart`
  // to the end of the text.
  void keepRows(const vexaov::AsmProgramTraceEvent::CodeKey& key, std::size_t cellsStart, std::size_t cellsEnd,
                std::size_t linesStart);

  std::ostream* m_Sink;
  std::string m_Buffer;
  RowText m_Output;
  Separator m_Separator;
  bool m_Csv;
  bool m_HeaderPrinted = false;
  std::uint64_t m_RowIndex;
  std::string m_TextCellEnd;  // closing quote of a text cell and the separators of the empty address cells
  std::string m_Description;
  PaddedText<32> m_SourceCell;  // the Source cell of the last row, where it fits (room: kIndexAndSourceRoom)
  std::string m_SourceName;     // the same where it does not, and a name just asked of the data set
  static_assert(SourceNames::kNameRoom <= decltype(m_SourceCell)::kRoom, "a kept name fits the cell");
  SourceNames* m_SourceNames = nullptr;  // the caller's names kept from batch to batch, if any
  KeptProgramRows* m_KeptRows = nullptr;  // the caller's program rows kept from batch to batch, if any
  vexaov::AsmProgramTraceEvent::ExecutableMemo m_ExecutableMemo;  // for the code keys of the visitor's events
  // Data set and source id whose name m_SourceName holds; no data set when the name must be asked again.
  std::shared_ptr<vexaov::TraceDataSet> m_SourceDataSet;
  int m_SourceId = -1;
  std::vector<ov_sym_service::Instruction> m_Executed;  // reused for the instructions of a linear event
  std::string m_Line;                                   // reused for an instruction's line
  CountingDecimal m_IndexText;
  RecentDecimal m_RowEndText;  // the number at the end of a row (the event's timestamp)
  // The fixed texts the key cells were last written from (compared by address: they are never destroyed) and those
  // cells with their separators.
  struct KeyCells {
    std::string_view type, left, right;
    PaddedText<48> cells;
  };
  // Kept for the last two kinds of rows, as rows of two kinds often alternate; the next kind replaces the slot
  // written before the other.
  KeyCells m_KeyCells[2];
  std::size_t m_NextKeyCells = 0;
};

// The parallel path's variant: custom events are cut into sentences.
class Ov2PrintVisitor : public BasicPrintVisitor {
 public:
  using BasicPrintVisitor::BasicPrintVisitor;
  ~Ov2PrintVisitor() override;
  void visit(vexaov::CustomEvent& event) override;
  using BasicPrintVisitor::visit;
};

enum class RowStyle { Basic, Ov2 };

// How row indexes advance over a run of events: by the rows written (an event without a row takes none, an error
// line takes one) or by one per event, whatever it writes (the output layer's numbering).
enum class RowNumbering { PerRow, PerEvent };

// Appends the text of each event of [first, last) to `rows`: its row and further lines, "NULL trace event" for an
// empty pointer, or one error line in place of the row when describing the event throws (any exception type), so
// one bad event never loses the rest. The first row carries `rowIndex`; returns the index after the run.
// `sourceNames`, where given, are the source names the caller keeps from run to run (one thread at a time).
// `keptRows`, where given, are the program rows the caller keeps from run to run (one thread at a time).
std::uint64_t appendEventRows(RowStyle style, const std::shared_ptr<vexaov::TraceEvent>* first,
                              const std::shared_ptr<vexaov::TraceEvent>* last, const std::string& separator,
                              std::uint64_t rowIndex, RowNumbering numbering, std::string& rows,
                              SourceNames* sourceNames = nullptr, KeptProgramRows* keptRows = nullptr);

// The text of one event, as appendEventRows writes it. `nextIndex` receives the index the next row would carry.
std::string formatEventRow(RowStyle style, const std::shared_ptr<vexaov::TraceEvent>& event,
                           const std::string& separator, std::uint64_t rowIndex, std::uint64_t* nextIndex);

}  // namespace zelkor
