/*
 * Converts a RISC-V ISA string into LLVM feature texts, then turns those texts into a
 * comma-separated feature string for LLVM 14. riscv_features_from_arch skips the four-character
 * prefix and reads the base letter at index 4, where only 'g' adds anything. It cuts the rest at
 * the first 'z', 's' or 'x' into a single-letter run and an underscore-separated multi-letter run,
 * and skips version numbers in both. riscv_llvm_feature_string strips each text's sign and looks
 * the name up in the sorted riscv_llvm_extension_features table, trying the plain name first and
 * then its "experimental-" form. It drops anything the table does not hold.
 */
#include "disasm/riscv/RiscvFeatures.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vexaov {
namespace disasm {
namespace {

// The cast to unsigned char is needed because std::isdigit is undefined for negative char values.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of the version at `pos`: major digits, then "p" and minor digits only when minor digits follow the "p".
std::size_t versionLength(const std::string& text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && isDigit(text[end])) ++end;
  // With no major digits, a following 'p' is not consumed, so it is read as the next extension
  // letter. For example, "2p0_m" at 0 gives 3, while "m" at 0 gives 0.
  if (end == pos || end >= text.size() || text[end] != 'p') return end - pos;
  std::size_t minor = end + 1;
  while (minor < text.size() && isDigit(text[minor])) ++minor;
  // A 'p' with no digits after it stays outside the version, so "2p_" gives 1.
  if (minor == end + 1) return end - pos;
  return minor - pos;
}

// Extensions still marked experimental in LLVM 14's naming of the ISA string.
const char* const kExperimental[] = {"b",   "zba", "zbb", "zbc", "zbe",         "zbf", "zbm",   "zbp",
                                     "zbr", "zbs", "zbt", "zbproposedc", "v", "zvamo", "zvlsseg", "zfh"};
// These names are checked before the general 's'/'x' rule, so "xpv" becomes "+deprecated-pv"
// rather than "+pv".
const char* const kVendor[] = {"xpb", "xpbi", "xpg", "xphwl", "xpmac", "xppils", "xpv"};

// N is the table's element count, taken from its array type, so no sentinel entry is needed.
template <std::size_t N>
bool contains(const char* const (&table)[N], const std::string& name) {
  for (const char* entry : table) {
    if (name == entry) return true;
  }
  return false;
}

// Returns false for any letter not listed here, which makes the caller stop with an error.
bool appendSingleLetter(char letter, std::vector<std::string>& features) {
  switch (letter) {
    case 'a': features.emplace_back("+a"); return true;
    case 'c': features.emplace_back("+c"); return true;
    case 'd': features.emplace_back("+d"); return true;
    case 'f': features.emplace_back("+f"); return true;
    case 'm': features.emplace_back("+m"); return true;
    case 'b':
      for (const char* text : {"+experimental-b", "+experimental-zba", "+experimental-zbb", "+experimental-zbc",
                               "+experimental-zbe", "+experimental-zbf", "+experimental-zbm", "+experimental-zbp",
                               "+experimental-zbr", "+experimental-zbs", "+experimental-zbt"}) {
        features.emplace_back(text);
      }
      return true;
    case 'v':
      features.emplace_back("+experimental-v");
      features.emplace_back("+experimental-zvlsseg");
      return true;
    default:
      return false;
  }
}

void appendMultiLetter(const std::string& name, std::vector<std::string>& features) {
  // These two are checked before kExperimental, which also lists them, so that the features they
  // imply are appended first.
  if (name == "zvlsseg") {
    features.emplace_back("+experimental-v");
    features.emplace_back("+experimental-zvlsseg");
  } else if (name == "zvamo") {
    features.emplace_back("+experimental-v");
    features.emplace_back("+experimental-zvlsseg");
    features.emplace_back("+experimental-zvamo");
  } else if (contains(kExperimental, name)) {
    features.emplace_back("+experimental-" + name);
  } else if (contains(kVendor, name)) {
    features.emplace_back("+deprecated-" + name.substr(1));
  } else if (name.compare(0, 2, "sx") == 0) {
    features.emplace_back("+" + name.substr(2));
  } else if (!name.empty() && (name[0] == 's' || name[0] == 'x')) {
    features.emplace_back("+" + name.substr(1));
  } else {
    // Standard "z" extensions keep their "z": that is how LLVM names them (zba, zfh, zicsr).
    features.emplace_back("+" + name);
  }
}

bool isKnownToLlvm(const std::string& name) {
  const std::vector<std::string>& known = riscv_llvm_extension_features();
  // binary_search relies on the table's initializer having sorted it.
  return std::binary_search(known.begin(), known.end(), name);
}

}  // namespace

bool riscv_features_from_arch(const std::string& arch, std::vector<std::string>& features, std::ostream& errors) {
  // A string shorter than five characters, such as "rv32", yields no features and still counts as
  // success.
  if (arch.size() < 5) return true;
  if (arch[4] == 'g') {
    for (const char* text : {"+m", "+a", "+f", "+d"}) features.emplace_back(text);
  }
  // Traced example: "rv64gc_zba_zbb" has already added m, a, f and d for 'g'. Here rest is
  // "c_zba_zbb", single is "c_" and multi is "zba_zbb".
  const std::string rest = arch.substr(5);
  const std::size_t multiStart = rest.find_first_of("zsx");
  const std::string single = rest.substr(0, multiStart);
  const std::string multi = multiStart == std::string::npos ? std::string() : rest.substr(multiStart);

  // This skips the base letter's version. For "rv32i2p0_m2p0_c2p0", single is "2p0_m2p0_c2p0", and
  // pos goes from 0 to 3, then to 4 past the '_'.
  std::size_t pos = versionLength(single, 0);
  if (pos < single.size() && single[pos] == '_') ++pos;
  while (pos < single.size()) {
    const char letter = single[pos];
    if (!appendSingleLetter(letter, features)) {
      errors << "unsupported standard user-level extension" << letter;
      return false;
    }
    // This steps past the letter and its version. Continuing the example, 'm' at 4 moves to 8,
    // then to 9 past the '_'. 'c' at 9 moves to 13, which is the string's size.
    pos += 1 + versionLength(single, pos + 1);
    if (pos < single.size() && single[pos] == '_') ++pos;
  }

  if (!multi.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = multi.find('_', start);
      const std::string piece = multi.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::size_t digit = 0;
      while (digit < piece.size() && !isDigit(piece[digit])) ++digit;
      appendMultiLetter(piece.substr(0, digit), features);
      // Splitting stops after the last piece, which has no '_' after it.
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return true;
}

std::string riscv_llvm_feature_string(const std::vector<std::string>& features, std::vector<std::string>& dropped) {
  static const std::string kPrefix = "experimental-";
  std::string result;
  for (const std::string& feature : features) {
    // The sign is dropped here, and a kept feature is always written with '+'. A text with no sign
    // is looked up whole.
    const std::string name = feature.empty() || (feature[0] != '+' && feature[0] != '-') ? feature
                                                                                          : feature.substr(1);
    std::string chosen;
    if (name.compare(0, kPrefix.size(), kPrefix) == 0) {
      const std::string plain = name.substr(kPrefix.size());
      // "+experimental-zba" is kept as "+zba" because the table has "zba". "+experimental-zbe"
      // stays experimental because only that form is in the table. "+experimental-b" matches
      // neither and goes to dropped.
      if (isKnownToLlvm(plain)) {
        chosen = plain;
      } else if (isKnownToLlvm(name)) {
        chosen = name;
      }
    } else if (isKnownToLlvm(name)) {
      chosen = name;
    } else if (isKnownToLlvm(kPrefix + name)) {
      chosen = kPrefix + name;
    }
    if (chosen.empty()) {
      dropped.push_back(feature);
      continue;
    }
    // The comma is written only between kept entries, so dropped texts leave no empty slot.
    if (!result.empty()) result += ',';
    result += '+';
    result += chosen;
  }
  return result;
}

}  // namespace disasm
}  // namespace vexaov
