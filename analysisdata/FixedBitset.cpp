/*
 * Implements a bit field of any width, kept as one 64-bit low word plus 32-bit overflow words.
 * Every operation keeps the bits above the width zero, which test, to_ulong and the shifts rely
 * on. resize is where overflow storage is made and freed. append32 and the shifts with overflow
 * treat the value as one run of 32-bit words, least significant first.
 */
#include "analysisdata/FixedBitset.h"

#include <stdexcept>

#include "common/Exception.h"

namespace vexaov {

namespace {
// Masks of the lowest `bits` bits, guarded because shifting by the full word width is undefined:
// lowMask(3) is 7, lowMask(64) is all ones.
std::uint64_t lowMask(unsigned bits) { return bits >= 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << bits) - 1); }
std::uint32_t wordMask(unsigned bits) { return bits >= 32 ? ~std::uint32_t(0) : ((std::uint32_t(1) << bits) - 1); }
const std::vector<std::uint32_t> kNoWords;
}  // namespace

// Example: width 70 keeps all 64 bits of value in the low word, then resize adds 6 zero overflow
// bits.
FixedBitset::FixedBitset(unsigned width, std::uint64_t value) {
  m_LowWidth = width < 64 ? width : 64;
  m_Low = value & lowMask(m_LowWidth);
  resize(width, false);
}

FixedBitset::FixedBitset(const FixedBitset& other)
    : m_Low(other.m_Low),
      m_LowWidth(other.m_LowWidth),
      m_Overflow(other.m_Overflow ? std::make_unique<Overflow>(*other.m_Overflow) : nullptr) {}

FixedBitset& FixedBitset::operator=(const FixedBitset& other) {
  if (this != &other) {
    m_Low = other.m_Low;
    m_LowWidth = other.m_LowWidth;
    if (!other.m_Overflow) {
      m_Overflow.reset();
    } else if (m_Overflow) {
      *m_Overflow = *other.m_Overflow;  // reuses the word storage
    } else {
      m_Overflow = std::make_unique<Overflow>(*other.m_Overflow);
    }
  }
  return *this;
}

unsigned FixedBitset::size() const {
  return m_LowWidth + (m_Overflow ? static_cast<unsigned>(m_Overflow->count) : 0u);
}

const std::vector<std::uint32_t>& FixedBitset::overflowWords() const {
  return m_Overflow ? m_Overflow->words : kNoWords;
}

std::vector<std::uint64_t> FixedBitset::toWords() const {
  std::vector<std::uint64_t> words((size() + 63) / 64);
  if (words.empty()) return words;
  words[0] = m_Low;
  const std::vector<std::uint32_t>& high = overflowWords();
  // Overflow word i lands in 64-bit word 1 + i / 2, in its low half when i is even: size 100 gives
  // two words, the second from overflow words 0 and 1.
  for (std::size_t i = 0; i < high.size(); ++i) words[1 + i / 2] |= std::uint64_t(high[i]) << (32 * (i % 2));
  return words;
}

// The part of a resize that stays within the low word.
void FixedBitset::resizeLow(unsigned n, bool fill) {
  if (n > 64) VEXAOV_THROW("Requested size not supported");
  if (n < m_LowWidth) {
    m_Low &= lowMask(n);
  } else if (fill) {
    // Example: width 3 to 6 with fill sets bits 3 to 5 through lowMask(6) & ~lowMask(3) =
    // 0b111000; shrinking clears the dropped bits instead.
    m_Low |= lowMask(n) & ~lowMask(m_LowWidth);
  }
  m_LowWidth = n;
}

void FixedBitset::resize(unsigned n, bool fill) {
  if (n <= 64) {
    // Shrinking to 64 bits or fewer frees the overflow words.
    m_Overflow.reset();
    resizeLow(n, fill);
    return;
  }
  if (!m_Overflow) {
    m_Overflow = std::make_unique<Overflow>();
    // Growing past 64 first fills the low word to its full width with the fill value.
    resizeLow(64, fill);
  }
  Overflow& ov = *m_Overflow;
  const std::uint64_t oldCount = ov.count;
  const std::uint64_t newCount = n - 64u;
  const std::size_t oldWords = ov.words.size();
  if (fill && oldCount < newCount && oldCount % 32 != 0) {
    // resize below fills only new words, not the unused top of a partial last word: with oldCount
    // 40, ~wordMask(8) sets bits 8 to 31 of word 1.
    ov.words[oldWords - 1] |= ~wordMask(static_cast<unsigned>(oldCount % 32));
  }
  ov.words.resize(static_cast<std::size_t>((newCount + 31) / 32), fill ? ~std::uint32_t(0) : 0u);
  ov.count = newCount;
  // Clears the bits above the new count in the last word, after a shrink or a fill.
  if (newCount % 32 != 0) ov.words.back() &= wordMask(static_cast<unsigned>(newCount % 32));
}

void FixedBitset::append32(std::uint32_t value) {
  const unsigned n = size();
  // The whole value fits in the low word, and the new width n + 32 is at most 64.
  if (n <= 32) {
    m_Low |= std::uint64_t(value) << n;
    m_LowWidth = n + 32;
    return;
  }
  if (n < 64) {
    // The low word takes the first 64 - n bits, the overflow the remaining ones.
    const unsigned inLow = 64 - n;
    // Example n = 40: bits 40 to 63 take the value's low 24 bits, the higher ones shift out, and
    // the new overflow word gets the top 8, count 8.
    m_Low |= std::uint64_t(value) << n;
    m_LowWidth = 64;
    m_Overflow = std::make_unique<Overflow>();
    m_Overflow->words.push_back(value >> inLow);
    m_Overflow->count = 32 - inLow;
    return;
  }
  if (!m_Overflow) m_Overflow = std::make_unique<Overflow>();
  Overflow& ov = *m_Overflow;
  const unsigned used = static_cast<unsigned>(ov.count % 32);
  if (used != 0) {
    // With used = 8 the last word takes the value's low 24 bits and a new word its top 8, so the
    // word count stays ceil(count / 32).
    ov.words.back() |= value << used;
    ov.words.push_back(value >> (32 - used));
  } else {
    ov.words.push_back(value);
  }
  ov.count += 32;
}

FixedBitset FixedBitset::operator&(const FixedBitset& mask) const {
  FixedBitset result(*this);
  result.m_Low &= mask.m_Low;
  if (result.m_Overflow) {
    const std::vector<std::uint32_t>& maskWords = mask.overflowWords();
    std::vector<std::uint32_t>& words = result.m_Overflow->words;
    for (std::size_t i = 0; i < words.size(); ++i) words[i] &= i < maskWords.size() ? maskWords[i] : 0u;
  }
  return result;
}

FixedBitset& FixedBitset::operator>>=(unsigned n) {
  if (n == 0) return *this;
  if (!m_Overflow) {
    // m_LowWidth is at most 64, so any n of 64 or more takes the zero branch and never shifts by
    // the word width.
    m_Low = n >= m_LowWidth ? 0 : (m_Low >> n);
    return *this;
  }
  // With overflow words the value is one contiguous run of 32-bit words: two from the low word, then the
  // overflow words.
  std::vector<std::uint32_t>& over = m_Overflow->words;
  const std::size_t total = 2 + over.size();
  auto word = [&](std::size_t k) -> std::uint32_t {
    if (k >= total) return 0;
    if (k == 0) return static_cast<std::uint32_t>(m_Low);
    if (k == 1) return static_cast<std::uint32_t>(m_Low >> 32);
    return over[k - 2];
  };
  const std::size_t wordShift = n / 32;
  const unsigned bitShift = n % 32;
  std::uint32_t low0 = 0, low1 = 0;
  for (std::size_t k = 0; k < total; ++k) {
    // Example n = 40: wordShift 1 and bitShift 8, so result word 0 holds the original bits 40 to
    // 71; words past the end read as 0.
    const std::uint64_t pair = (std::uint64_t(word(k + wordShift + 1)) << 32) | word(k + wordShift);
    const std::uint32_t shifted = static_cast<std::uint32_t>(pair >> bitShift);
    // Reads run ahead of writes (source index >= k), so writing in place is safe.
    if (k == 0) low0 = shifted;
    else if (k == 1) low1 = shifted;
    else over[k - 2] = shifted;
  }
  // The low word is rebuilt only now because word(0) and word(1) read m_Low during the loop.
  m_Low = (std::uint64_t(low1) << 32) | low0;
  return *this;
}

FixedBitset FixedBitset::operator<<(unsigned n) const {
  FixedBitset result(*this);
  if (n == 0) return result;
  if (!m_Overflow) {
    // Masking to the width drops bits shifted past it; n of 64 or more is cut out before an
    // undefined shift.
    result.m_Low = n >= 64 ? 0 : (m_Low << n) & lowMask(m_LowWidth);
    return result;
  }
  // One run of 32-bit words, least significant first: two from the low word, then the overflow words.
  std::vector<std::uint32_t> words;
  words.push_back(static_cast<std::uint32_t>(m_Low));
  words.push_back(static_cast<std::uint32_t>(m_Low >> 32));
  words.insert(words.end(), m_Overflow->words.begin(), m_Overflow->words.end());
  const std::size_t wordShift = n / 32;
  const unsigned bitShift = n % 32;
  std::vector<std::uint32_t> shifted(words.size(), 0u);
  for (std::size_t k = wordShift; k < words.size(); ++k) {
    const std::size_t from = k - wordShift;
    std::uint32_t value = words[from] << bitShift;
    // Carries the top bits of the word below; skipped at bitShift 0, where a shift by 32 would be
    // undefined.
    if (bitShift != 0 && from > 0) value |= words[from - 1] >> (32 - bitShift);
    shifted[k] = value;
  }
  result.m_Low = (std::uint64_t(shifted[1]) << 32) | shifted[0];
  std::vector<std::uint32_t>& over = result.m_Overflow->words;
  for (std::size_t i = 0; i < over.size(); ++i) over[i] = shifted[i + 2];
  const std::uint64_t count = result.m_Overflow->count;
  // Clears the bits moved above the count inside the last word.
  if (count % 32 != 0) over.back() &= wordMask(static_cast<unsigned>(count % 32));
  return result;
}

std::uint32_t FixedBitset::to_ulong() const {
  // Bits 32 to 63 can be set only when the width exceeds 32.
  if (m_LowWidth > 32 && (m_Low >> 32) != 0) throw std::overflow_error("fixed_bitset::to_ulong overflow");
  return static_cast<std::uint32_t>(m_Low);
}

bool FixedBitset::test(unsigned i) const {
  if (i < 64) return i < m_LowWidth && ((m_Low >> i) & 1u) != 0;
  const std::uint64_t k = i - 64u;
  if (!m_Overflow || k >= m_Overflow->count) return false;
  return ((m_Overflow->words[static_cast<std::size_t>(k / 32)] >> (k % 32)) & 1u) != 0;
}

}  // namespace vexaov
