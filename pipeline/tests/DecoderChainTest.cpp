/*
 * Checks how a DecoderChain passes bytes from decoder to decoder. Every member but the last turns
 * bytes into bytes, and the last one gets the final bytes through decode, along with the name.
 * Null decoders are not added, and an empty chain produces no events.
 */
#include <gtest/gtest.h>

#include "common/Plugin.h"
#include "pipeline/DecoderChain.h"

namespace zelkor {
namespace {

// Adds a constant to every byte; as the last decoder, records what it was given.
class AddingDecoder : public vexaov::Plugin, public IDecoder {
 public:
  // The same class serves as a middle link, which adds m_Add to each byte, and as the last link,
  // which records its input and name unchanged.
  explicit AddingDecoder(int add) : m_Add(add) {}
  void decode(ByteVector input, EventList&, std::string name) override {
    m_Decoded = input;
    m_Name = name;
  }
  void decodeToBytes(ByteVector input, ByteVector& output) override {
    for (auto b : input) output.push_back(static_cast<std::uint8_t>(b + m_Add));
  }
  int m_Add;
  ByteVector m_Decoded;
  std::string m_Name;
};

TEST(DecoderChainTest, EachButTheLastFeedsTheNext) {
  auto chain = DecoderChain::create();
  auto first = std::make_shared<AddingDecoder>(1);
  auto second = std::make_shared<AddingDecoder>(10);
  auto last = std::make_shared<AddingDecoder>(100);
  chain->addDecoder(first);
  chain->addDecoder(nullptr);  // ignored
  chain->addDecoder(second);
  chain->addDecoder(last);
  // Three, not four: the null passed to addDecoder is not counted.
  EXPECT_EQ(chain->size(), 3u);
  EventList events;
  chain->decode({1, 2, 3}, events, "stream");
  // The bytes {1,2,3} become {2,3,4} after first (+1) and {12,13,14} after second (+10). The last
  // decoder's +100 is never applied because it only records its input.
  EXPECT_EQ(last->m_Decoded, (ByteVector{12, 13, 14}));
  EXPECT_EQ(last->m_Name, "stream");
  // The first decoder only feeds the next one, so its decode is never called.
  EXPECT_TRUE(first->m_Decoded.empty());
}

TEST(DecoderChainTest, SingleAndEmptyChains) {
  auto single = DecoderChain::create();
  auto only = std::make_shared<AddingDecoder>(5);
  single->addDecoder(only);
  EventList events;
  single->decode({9}, events, "");
  EXPECT_EQ(only->m_Decoded, ByteVector{9});

  auto empty = DecoderChain::create();
  empty->decode({1, 2}, events, "");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(empty->getName(), "Default plugin");
}

}  // namespace
}  // namespace zelkor
