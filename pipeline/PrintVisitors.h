#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "analysisdata/TraceEvents.h"

namespace zelkor {

// The text of the rows a visitor writes, built in one string and handed to the stream in one write: stream
// insertions per cell cost more than everything else a row needs.
class RowText {
 public:
  RowText& operator<<(const std::string& text) {
    m_Text += text;
    return *this;
  }
  RowText& operator<<(const char* text) {
    m_Text += text;
    return *this;
  }
  RowText& operator<<(char c) {
    m_Text += c;
    return *this;
  }
  void decimal(std::uint64_t value);
  void hex(std::uint64_t value);
  std::string& text() { return m_Text; }

 private:
  std::string m_Text;
};

// Writes one row of nine cells per visited event (and, for some kinds, further lines below it):
//   Index, Source, Type, Left-hand key, Right-hand key, Description, Address, Destination, Timestamp
// every cell followed by the separator ("\t" for txt, "," for csv).
class BasicPrintVisitor : public vexaov::ProgramTraceEventVisitor {
 public:
  BasicPrintVisitor(std::ostream& output, std::string separator, std::uint64_t firstRowIndex);
  // Writes what is still buffered.
  ~BasicPrintVisitor() override;

  // Writes the buffered text to the output stream.
  void flush();
  // Hands out the buffered text instead of writing it.
  std::string takeText();

  void printHeader();
  void setHeaderPrinted(bool printed) { m_HeaderPrinted = printed; }
  std::uint64_t nextIndex() const { return m_RowIndex; }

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
  // Header (once), cells 1 to 5 and the separator before the Description cell.
  void beginRow(vexaov::TraceEvent& event);
  // A row whose Description cell is the start of the text, with the rest of the text on further lines.
  void printTextRow(vexaov::TraceEvent& event);
  // A row whose Description cell is the event's whole text in quotes and whose address cells are empty.
  void printQuotedTextRow(vexaov::TraceEvent& event);
  void printRowEnd(vexaov::TraceEvent& event);
  // A cell in double quotes; csv doubles any quote inside it so the file stays valid CSV.
  void printQuoted(const std::string& text);
  void printTextDescription(const std::string& text);
  void printTextContinuation(const std::string& text);
  void printSentenceDescription(const std::string& text);
  void printSentenceContinuation(const std::string& text);
  std::string continuationQuote() const { return m_Separator == "," ? "\"" : ""; }
  void printContinuationLine(int separators, const std::string& text);

  std::ostream& m_Sink;
  RowText m_Output;
  std::string m_Separator;
  bool m_HeaderPrinted = false;
  std::uint64_t m_RowIndex;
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

// The text of one event: its row and further lines, "NULL trace event" for an empty pointer, or one error line in
// place of the row when describing the event throws (any exception type), so one bad event never loses the rest.
// `nextIndex` receives the index the next row would carry.
std::string formatEventRow(RowStyle style, const std::shared_ptr<vexaov::TraceEvent>& event,
                           const std::string& separator, std::uint64_t rowIndex, std::uint64_t* nextIndex);

}  // namespace zelkor
