// A fresh temporary folder for one test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace nexus_test {

class TestFolder {
 public:
  TestFolder() {
    // mkdtemp fills in the XXXXXX in place, so name is passed as writable data. If it fails,
    // m_Path stays empty and the destructor removes nothing.
    const std::string pattern = (std::filesystem::temp_directory_path() / "kt9-nexus-XXXXXX").string();
    std::string name = pattern;
    if (mkdtemp(name.data())) m_Path = name;
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return m_Path; }
  // Creates the parent folders first, so names such as "config/platform.xml" work. Returns the
  // full path of the file written.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = m_Path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

 private:
  std::filesystem::path m_Path;
};

}  // namespace nexus_test
