/*
 * Declares the interface the pipeline reads raw trace through, with two forms: a file and a memory
 * buffer. A reader calls read with a buffer that holds at least length bytes, then calls
 * lastReadCount to learn how many bytes actually arrived. size gives the total byte count, and
 * name gives the label shown for the stream.
 */
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

namespace zelkor {

// A source of raw trace bytes read chunk by chunk.
class ZelkorInputStream {
 public:
  virtual std::uint64_t size() = 0;
  virtual void read(std::uint8_t* buffer, std::uint32_t length) = 0;
  virtual std::uint32_t lastReadCount() = 0;
  virtual std::string name() = 0;
  virtual ~ZelkorInputStream() = default;
};

class ZelkorFileInputStream : public ZelkorInputStream {
 public:
  ZelkorFileInputStream(const std::string& path, const std::string& displayName);
  // This is true once any operation on the file, including the open in the constructor, has
  // failed; right after construction it tells whether the file could be opened.
  bool failed() const { return m_File.fail(); }

  std::uint64_t size() override;
  void read(std::uint8_t* buffer, std::uint32_t length) override;
  std::uint32_t lastReadCount() override { return m_LastCount; }
  std::string name() override { return m_Name; }

 private:
  std::ifstream m_File;
  std::uint32_t m_LastCount = 0;
  std::string m_Name;
};

class ZelkorBufferInputStream : public ZelkorInputStream {
 public:
  ZelkorBufferInputStream(const std::uint8_t* data, std::uint64_t length, const std::string& displayName)
      : m_Data(data), m_Length(length), m_Name(displayName) {}

  std::uint64_t size() override { return m_Length; }
  void read(std::uint8_t* buffer, std::uint32_t length) override;
  std::uint32_t lastReadCount() override { return m_LastCount; }
  std::string name() override { return m_Name; }

 private:
  // The bytes are not owned or copied, so they must stay alive and unchanged for as long as the
  // stream is read.
  const std::uint8_t* m_Data;
  std::uint64_t m_Length;
  std::uint64_t m_Position = 0;
  std::uint32_t m_LastCount = 0;
  std::string m_Name;
};

}  // namespace zelkor
