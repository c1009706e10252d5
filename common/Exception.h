#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vexaov {

// The suite's own exception: thrown with the source file and line where a failure was found.
class Exception : public std::exception {
 public:
  using List = std::vector<Exception>;

  Exception() = default;
  Exception(const char* file, int line, const char* message);
  Exception(const char* file, int line, const std::string& message);
  // printf-style; with no further arguments the C-string constructor applies and the text is taken literally.
  template <typename Arg, typename... Args>
  Exception(const char* file, int line, const char* format, Arg arg, Args... args)
      : m_Type("Exception"), m_File(file ? file : ""), m_Line(line) {
    m_Message = formatMessage(format, arg, args...);
  }
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  const char* what() const noexcept override { return m_Message.c_str(); }

  std::shared_ptr<List> getNestedExceptions() const { return m_Inner; }
  bool hasNestedException() const { return m_Inner && !m_Inner->empty(); }
  const std::string& getType() const { return m_Type; }
  const std::string& getFile() const { return m_File; }
  int getLine() const { return m_Line; }
  const std::string& getMessage() const { return m_Message; }

  // Attaches an exception that led to this one (no code of the suite does so today).
  void addNestedException(const Exception& inner);

  // vsnprintf into a 255-byte buffer, then into a growing heap buffer when the text needs more.
  static std::string formatMessage(const char* format, ...);

 protected:
  void setDetails(const char* type, const char* file, int line, const char* message);

 private:
  std::shared_ptr<List> m_Inner;
  std::string m_Type;
  std::string m_File;
  int m_Line = 0;
  std::string m_Message;
};

// Thrown when a typed value is read with the wrong type.
class BadCastException : public Exception {
 public:
  BadCastException(const char* file, int line, const std::string& message);
};

// Appends "file line N, type T, message" to `target`, after the traces of any inner exceptions each followed
// by " ->\n".
void formatExceptionTrace(std::string& target, const Exception& exception);

}  // namespace vexaov

#define VEXAOV_THROW(...) throw ::vexaov::Exception(__FILE__, __LINE__, __VA_ARGS__)
