// Helpers shared by the configuration tests: documents built from element texts, compact writing of elements, and
// a scratch folder.
#pragma once
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "common/Configuration.h"
#include "common/ConfigurationLMX.h"
#include "common/xml/ConfigXml.h"

namespace vexaov {
namespace testing_support {

// A configuration document named Cfg whose single block B holds the given items.
inline std::string documentWithBlock(const std::string& items, const std::string& blockFlags = "") {
  return "<VEXAOV><Configuration><Name>Cfg</Name><Version>1.0</Version><ConfigBlock><Name>B</Name>" + blockFlags +
         items + "</ConfigBlock></Configuration></VEXAOV>";
}

inline std::shared_ptr<Configuration> configurationFromText(const std::string& document) {
  lmx::elmx_error error = lmx::ELMX_UNDEFINED_ERROR;
  c_VEXAOV root(document, &error);
  EXPECT_EQ(error, lmx::ELMX_OK) << document;
  if (error != lmx::ELMX_OK) return nullptr;
  return ConfigurationLMX::create(root.get_Configuration());
}

// An element written on one line, without indentation.
template <class Element>
std::string compact(const Element& element, const char* name) {
  std::ostringstream stream;
  lmx::c_xml_writer writer(stream, false, "", "");
  EXPECT_EQ(element.marshal(writer, name), lmx::ELMX_OK);
  return stream.str();
}

// The "Configuration" element a configuration saves, written on one line.
inline std::string savedConfiguration(const std::shared_ptr<Configuration>& configuration) {
  auto lmx = std::dynamic_pointer_cast<ConfigurationLMX>(configuration);
  EXPECT_TRUE(lmx);
  c_Configuration element;
  lmx->populate(element);
  return compact(element, "Configuration");
}

inline std::string readFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary);
  stream << text;
}

// A fresh folder removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() : m_Path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("kt9-%%%%-%%%%")) {
    boost::filesystem::create_directories(m_Path);
  }
  ~ScratchFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(m_Path, ignored);
  }
  std::string path(const std::string& name) const { return (m_Path / name).string(); }
  std::string folder() const { return m_Path.string(); }

 private:
  boost::filesystem::path m_Path;
};

}  // namespace testing_support
}  // namespace vexaov
