/*
 * Loads the workaround registry from XML files and answers per-SoC queries. The constructor reads
 * the folder under FW_VX_CONFIG. loadDirectory clears the map and passes each matching file to
 * loadFile, which unmarshals it and hands the result to processRegistry. processRegistry feeds
 * every fully read entry, tagged with its file's version, into addWorkaround for merging, and
 * isEnabled then reads the merged map.
 */
#include "common/WorkaroundsManager.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "common/Log.h"
#include "common/WorkaroundsXml.h"

namespace vexaov {

namespace {

Log s_Log("vexa.workarounds.manager");

const char kWorkaroundFolder[] = "data/qmv.configs.vx.ov.workarounds/";
const char kWorkaroundSuffix[] = ".waconfig";

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::int32_t parseWorkaroundVersion(const std::string& text) {
  std::string blanks = text;
  // Dots become blanks so that the stream reads the parts as numbers: "3.5.10" reads as 3, 5 and
  // 10 and gives 30510.
  std::replace(blanks.begin(), blanks.end(), '.', ' ');
  std::istringstream stream(blanks);
  long long major = 0;
  long long minor = 0;
  long long patch = 0;
  // A part that is not a number stops the reading; it and the parts after it count as 0.
  if (stream >> major && stream >> minor) stream >> patch;
  // Unsigned arithmetic: parts too large for the result wrap instead of overflowing.
  const unsigned long long combined = static_cast<unsigned long long>(major) * 10000u +
                                      static_cast<unsigned long long>(minor) * 100u +
                                      static_cast<unsigned long long>(patch);
  // Only the low 32 bits are kept, reinterpreted as signed.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(combined));
}

std::vector<std::string> splitSocNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) {
      names.push_back(text.substr(start));
      break;
    }
    names.push_back(text.substr(start, comma - start));
    start = comma + 1;
    // A doubled comma counts as one separator: "a,,b" gives a and b, while "a,,,b" gives a, an
    // empty name and b. A trailing comma adds no empty name, and empty text gives no names.
    if (start < text.size() && text[start] == ',') ++start;
  }
  return names;
}

WorkaroundsManager& WorkaroundsManager::instance() {
  static WorkaroundsManagerImpl registry;
  return registry;
}

WorkaroundsManagerImpl::WorkaroundsManagerImpl()
    : m_Workarounds(std::make_shared<std::map<std::uint32_t, std::shared_ptr<Workaround>>>()) {
  const char* base = std::getenv("FW_VX_CONFIG");
  if (!base) return;
  std::string directory = base;
  if (!directory.empty()) {
    const char last = directory.back();
    // A folder given without a trailing '/', '\\' or ':' gets a '/'; an empty value leaves the
    // folder relative to the working directory.
    if (last != '/' && last != '\\' && last != ':') directory += '/';
  }
  loadDirectory(directory + kWorkaroundFolder);
}

void WorkaroundsManagerImpl::loadDirectory(const std::string& directory) {
  // Cleared first, so each load replaces the earlier registry instead of adding to it.
  m_Workarounds->clear();
  namespace fs = boost::filesystem;
  // Errors of the file system are reported here and end only the reading of this folder.
  try {
    const fs::path folder(directory);
    if (!fs::exists(folder) || !fs::is_directory(folder)) {
      s_Log.Get("Invalid directory name " + directory, logWARNING);
      return;
    }
    for (fs::directory_iterator it(folder), end; it != end; ++it) {
      const fs::path entry = it->path();
      if (!fs::is_regular_file(it->status())) continue;
      const std::string path = (folder / entry.filename()).string();
      // The suffix is checked on the whole path; entries that are not regular files were skipped
      // above.
      if (endsWith(path, kWorkaroundSuffix)) loadFile(path);
    }
  } catch (const std::exception& error) {
    s_Log.Get("Error reading workaround directory " + directory + ": " + error.what(), logERROR);
  }
}

void WorkaroundsManagerImpl::loadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    s_Log.Get("Invalid configuration file " + path, logERROR);
    return;
  }
  c_WorkaroundsRegistry registry;
  lmx::elmx_error code = lmx::ELMX_UNDEFINED_ERROR;
  try {
    // An exception thrown while reading counts as an undefined error, and the file is still closed
    // below.
    lmx::c_xml_reader reader(file);
    code = registry.unmarshal(reader);
  } catch (const std::exception&) {
    code = lmx::ELMX_UNDEFINED_ERROR;
  }
  std::fclose(file);
  // What was read before an error still counts.
  processRegistry(registry);
  if (code != lmx::ELMX_OK) s_Log.Get("Error loading workaround configuration " + path, logERROR);
}

void WorkaroundsManagerImpl::processRegistry(const c_WorkaroundsRegistry& registry) {
  // There is one version per file, applied to each of its entries when merging.
  const std::int32_t version = parseWorkaroundVersion(registry.get_Version());
  const c_Workarounds& list = registry.get_Workarounds();
  for (std::size_t i = 0; i < list.size_Workaround(); ++i) {
    const c_Workaround& element = list.get_Workaround(i);
    // An entry whose reading failed part-way is not applied.
    if (element.is_occurs_ok()) addWorkaround(element, version);
  }
}

void WorkaroundsManagerImpl::addWorkaround(const c_Workaround& element, std::int32_t version) {
  const std::uint32_t id = element.get_Id();
  const std::int32_t state = element.get_State();
  const std::int32_t priority = element.get_Priority();
  auto found = m_Workarounds->find(id);
  if (found == m_Workarounds->end()) {
    (*m_Workarounds)[id] =
        std::make_shared<Workaround>(id, version, splitSocNames(element.get_SocName()), state, priority);
    return;
  }
  // A later entry for a known id keeps the SoC names of the first entry. A matching state raises
  // priority and version to the higher of each. A different state wins on a higher priority,
  // keeping the old version, or on an equal priority with a higher version. On equal priority and
  // version the entry seen first stays, so the order of the folder listing decides.
  Workaround& entry = *found->second;
  if (entry.getState() == state) {
    if (priority > entry.getPriority()) entry.setPriority(priority);
    if (version > entry.getVersion()) entry.setVersion(version);
  } else if (priority > entry.getPriority()) {
    entry.setState(state);
    entry.setPriority(priority);
  } else if (priority == entry.getPriority() && version > entry.getVersion()) {
    entry.setState(state);
    entry.setVersion(version);
  }
}

// An id no file names gives true. For a known id listing SoCs "a" and "b", "c" gives false, and
// "a" gives true unless the state is 0.
bool WorkaroundsManagerImpl::isEnabled(std::uint32_t workaround, const std::string& socName) {
  auto found = m_Workarounds->find(workaround);
  if (found == m_Workarounds->end()) return true;
  const std::vector<std::string> names = found->second->getSocNames();
  if (std::find(names.begin(), names.end(), socName) == names.end()) return false;
  return found->second->getState() != 0;
}

}  // namespace vexaov
