/*
 * Holds the Critical Code command-line options. parse splits an option string on spaces and reads
 * the pieces with Boost.Program_options, setting two flags, and applyTo copies those flags onto a
 * CodeCoverageProcessor.
 */
#include <iostream>
#include <vector>

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/variables_map.hpp>

#include "processors/CodeCoverageProcessor.h"
#include "processors/ZelkorProcessorOptions.h"

namespace po = boost::program_options;

namespace zelkor {

// Help text is laid out 80 columns wide with a minimum description width of 40.
CriticalCodeOptions::CriticalCodeOptions() : m_Description("Critical Code options", 80, 40) {
  m_Description.add_options()
      ("big-executable,B", "Reduce the memory usage during the processing of the large executable files.")
      ("separate-coverage,A", "Calculate coverage separately for each TQPU task.");
}

void CriticalCodeOptions::applyTo(std::shared_ptr<vexaov::ITraceEventProcessor> processor) {
  // The interface has no virtual destructor, so the concrete type is found by the pointer's target.
  auto* coverage = dynamic_cast<vexaov::CodeCoverageProcessor*>(processor.get());
  // Any processor of another type is left untouched.
  if (!coverage) return;
  coverage->setBigExecutablesOptimization(m_BigExecutable);
  coverage->setSeparateCoverage(m_SeparateCoverage);
}

bool CriticalCodeOptions::parse(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  // The appended space ends the last word, and runs of spaces yield no empty pieces; quotes do not
  // group words, so "a b" becomes two pieces.
  for (const char c : text + ' ') {
    if (c != ' ') {
      piece += c;
    } else if (!piece.empty()) {
      // A piece of three or more characters starting with a quote loses its first and last
      // characters, e.g. '-B' becomes -B.
      if (piece.size() >= 3 && (piece.front() == '"' || piece.front() == '\'')) piece = piece.substr(1, piece.size() - 2);
      pieces.push_back(piece);
      piece.clear();
    }
  }
  po::variables_map values;
  const po::positional_options_description noPositionals;  // a stray word is an error
  try {
    po::store(po::command_line_parser(pieces).options(m_Description).positional(noPositionals).run(), values);
    po::notify(values);
  } catch (const po::error& e) {
    std::cerr << "ERROR: " << e.what() << "\n\n";
    return false;
  }
  // Flags only ever turn on; a later parse without them keeps an earlier true.
  if (values.count("big-executable")) m_BigExecutable = true;
  if (values.count("separate-coverage")) m_SeparateCoverage = true;
  return true;
}

}  // namespace zelkor
