#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/Plugin.h"
#include "unformatter/ITraceUnformatter.h"

namespace vexaov {

class Configuration;

// Unformatter of CoreSight v2 formatter frames. One object holds the state of one stream between calls: the ID
// machine, whether a frame synchronisation packet has been seen, an incomplete frame and, in synchronisation mode,
// the 1 to 3 bytes that could not be judged yet.
class UnformatterOvPlugin : public ITraceUnformatter, public Plugin {
 public:
  static const std::string k_PluginId;
  static const std::string k_PluginName;
  static const std::string k_GeneralCb;
  static const std::string k_AtbVersionAttr;

  // ATB IDs with a meaning of their own.
  static constexpr std::uint8_t kNullId = 0x00;
  static constexpr std::uint8_t kTriggerId = 0x7D;
  static constexpr std::uint8_t kNoId = 0xFF;  // no ID seen yet

  UnformatterOvPlugin();
  UnformatterOvPlugin(std::string& uuid, std::string& version, std::string& configPath, std::string& name);

  std::uint32_t unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                         AtbPayloadMap& out) override;
  std::uint32_t unformat(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags,
                         AtbPayloadRuns& out) override;
  void reset() override;

  void init();
  static std::string pluginId();
  std::string getAtbVersion() const;
  // True once a frame synchronisation packet has been seen since the last `init`.
  bool isSynchronized() const { return m_Synchronized; }

 private:
  template <class Sink>
  std::uint32_t unformatStream(const std::uint8_t* data, std::uint32_t length, std::uint32_t flags, Sink& out);
  template <class Sink>
  std::uint32_t unformatPiece(const std::uint8_t* data, std::uint32_t length, bool sync, Sink& out);
  // Whole frames back to back, up to `end`.
  template <class Sink>
  std::uint32_t unformatFrames(const std::uint8_t* frame, const std::uint8_t* end, Sink& out);
  // The per-ID form of whole frames that need no warning and no special source; returns the first frame left to
  // the ID machine, or `end`.
  template <class Gather>
  const std::uint8_t* storeFramesById(const std::uint8_t* frame, const std::uint8_t* end, Gather& out);
  template <class Sink>
  std::uint32_t processFormattedFrame(const std::uint8_t* frame, Sink& out);
  // Frames with ID changes, or after one; `changeFlags` holds bit 0 of the frame's even bytes.
  template <class Sink>
  std::uint32_t processFrameBytes(const std::uint8_t* frame, unsigned changeFlags, Sink& out);
  void applyConfig();

  std::uint8_t m_CurrentId = kNoId;
  std::uint8_t m_PreviousId = kNoId;
  std::int32_t m_ChangeIdState = 3;
  std::string m_AtbVersion;
  bool m_Synchronized = false;
  std::uint8_t m_PartialFrame[16] = {};
  std::uint32_t m_PartialLength = 0;
  std::shared_ptr<Configuration> m_Config;
  // Synchronisation mode: bytes at a frame boundary too few to tell a packet from a frame, kept for the next call.
  std::uint8_t m_UndecidedBytes[3] = {};
  std::uint32_t m_UndecidedLength = 0;
};

}  // namespace vexaov
