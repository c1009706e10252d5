/*
 * Implements the suite's exception, which carries a type name, a source file, a line and a
 * message. Text can be built printf-style through formatMessage, and inner exceptions can be
 * attached and rendered with their outer one as a single trace.
 */
#include "common/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace vexaov {

Exception::Exception(const char* file, int line, const char* message)
    : m_Type("Exception"), m_File(file ? file : ""), m_Line(line), m_Message(message ? message : "") {}

Exception::Exception(const char* file, int line, const std::string& message)
    : m_Type("Exception"), m_File(file ? file : ""), m_Line(line), m_Message(message) {}

void Exception::addNestedException(const Exception& inner) {
  // The list is created on the first attach, so hasNestedException is false until then.
  if (!m_Inner) m_Inner = std::make_shared<List>();
  m_Inner->push_back(inner);
}

std::string Exception::formatMessage(const char* format, ...) {
  char fixed[255];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the full length without the terminating null; 254 or less fits the buffer.
  int needed = std::vsnprintf(fixed, sizeof fixed, format, args);
  va_end(args);
  if (needed >= 0 && needed <= 254) return fixed;

  // Example: a 300-character text gives needed 300, so the second attempt uses 301 bytes and
  // succeeds; a negative result starts at 510 bytes and doubles.
  std::size_t size = needed > 0 ? static_cast<std::size_t>(needed) + 1 : 2 * sizeof fixed;
  for (;;) {
    std::unique_ptr<char[]> heap(new (std::nothrow) char[size]);
    if (!heap) return fixed;  // vsnprintf left at most 254 characters there
    // The argument list was used up by the previous call and has to be restarted for each attempt.
    va_start(args, format);
    int written = std::vsnprintf(heap.get(), size, format, args);
    va_end(args);
    if (written >= 0 && static_cast<std::size_t>(written) < size) return std::string(heap.get(), written);
    if (size > (std::size_t(1) << 30)) return fixed;  // formatting keeps failing: keep the fixed text
    size = written >= 0 ? static_cast<std::size_t>(written) + 1 : size * 2;
  }
}

void Exception::setDetails(const char* type, const char* file, int line, const char* message) {
  m_Type = type ? type : "";
  m_File = file ? file : "";
  m_Line = line;
  m_Message = message ? message : "";
}

BadCastException::BadCastException(const char* file, int line, const std::string& message) {
  // The base part is default-constructed, so the type and details are filled in afterwards.
  setDetails("BadCastException", file, line, message.c_str());
}

void formatExceptionTrace(std::string& target, const Exception& exception) {
  if (exception.hasNestedException()) {
    for (const Exception& inner : *exception.getNestedExceptions()) {
      formatExceptionTrace(target, inner);
      target += " ->\n";
    }
  }
  char line[16];
  std::snprintf(line, sizeof line, "%u", static_cast<unsigned>(exception.getLine()));
  target += exception.getFile();
  target += " line ";
  target += line;
  target += ", type ";
  target += exception.getType();
  target += ", ";
  target += exception.getMessage();
}

}  // namespace vexaov
