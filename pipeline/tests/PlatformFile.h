// A platform description file written for one test, from configuration blocks made of a few attribute kinds.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zelkor {

class PlatformFile {
 public:
  explicit PlatformFile(const std::string& blocks) {
    // mkdtemp rewrites the six trailing X characters in place to make a new, unique directory,
    // which is why it gets the writable name.data().
    std::string name = (std::filesystem::temp_directory_path() / "kt9-platform-XXXXXX").string();
    if (mkdtemp(name.data())) m_Folder = name;
    m_Path = (m_Folder / "platform.xml").string();
    std::ofstream(m_Path) << "<VEXAOV>\n<Configuration>\n<Name>Sources</Name>\n<Version>1.0</Version>\n" << blocks
                          << "</Configuration>\n</VEXAOV>\n";
  }
  // remove_all deletes the folder together with the platform.xml written into it. The error_code
  // overload reports failures there instead of throwing them out of the destructor.
  ~PlatformFile() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
  }
  const std::string& path() const { return m_Path; }

 private:
  std::filesystem::path m_Folder;
  std::string m_Path;
};

// The pieces are nested by plain concatenation, for example block("Source 17", atbId(17) +
// decoderId("STM")) for one source with an ATB ID attribute and a Decoder ID attribute.
inline std::string block(const std::string& name, const std::string& content) {
  return "<ConfigBlock>\n<Name>" + name + "</Name>\n" + content + "</ConfigBlock>\n";
}
inline std::string atbId(unsigned id) {
  return "<UInt32Attribute><Name>ATB ID</Name><DefaultValue>" + std::to_string(id) + "</DefaultValue></UInt32Attribute>\n";
}
inline std::string decoderId(const std::string& text) {
  return "<StringAttribute><Name>Decoder ID</Name><DefaultValue>" + text + "</DefaultValue></StringAttribute>\n";
}

}  // namespace zelkor
