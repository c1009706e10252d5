#include "disasm/fields/TemplateText.h"

#include <algorithm>
#include <cstring>

namespace vexaov {
namespace disasm {
namespace fields {

namespace {

// Rewrites pair (a, b) to b until no such pair is left. Each rewrite removes one `a` just before a `b`, so the
// result is that of repeated left-most replacement, reached in one pass.
void drop_before(std::string& out, char a, char b) {
  std::size_t kept = 0;
  for (const char c : out) {
    if (c == b) {
      while (kept > 0 && out[kept - 1] == a) --kept;
    }
    out[kept++] = c;
  }
  out.resize(kept);
}

}  // namespace

void replace_placeholder(std::string& out, const char* placeholder, const char* text) {
  if (!placeholder || !*placeholder) return;
  const std::size_t length = std::strlen(placeholder);
  const char* replacement = text ? text : "";
  const std::size_t replacement_length = std::strlen(replacement);
  const bool self_containing = std::strstr(replacement, placeholder) != nullptr;
  std::size_t from = 0;
  // A bound on the work for pathological rows whose replacements keep forming new occurrences.
  for (std::size_t rounds = 0; rounds < kSetTextSize; ++rounds) {
    const std::size_t at = out.find(placeholder, self_containing ? from : 0, length);
    if (at == std::string::npos) return;
    out.replace(at, length, replacement, replacement_length);
    from = at + replacement_length;
    if (out.size() > 2 * kSetTextSize) return;
  }
}

void collapse_plus_minus(std::string& out) {
  if (out.find("+-") != std::string::npos) drop_before(out, '+', '-');
}

void collapse_list_ends(std::string& out) {
  if (out.find(",;") != std::string::npos) drop_before(out, ',', ';');
  if (out.find(",,") != std::string::npos) drop_before(out, ',', ',');
}

namespace {
// ASCII only: the tables' texts are ASCII, and the C locale's tolower is a call per character.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void lower_case_head(std::string& out) {
  const std::size_t end = std::min(out.find(' '), out.size());
  for (std::size_t i = 0; i < end; ++i) out[i] = lower(out[i]);
}

void lower_case(char* text) {
  for (; *text; ++text) *text = lower(*text);
}

void copy_bounded(char* out, std::size_t size, const std::string& text) {
  if (size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace fields
}  // namespace disasm
}  // namespace vexaov
