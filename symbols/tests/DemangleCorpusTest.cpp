// The demangler against c++filt over the dynamic symbols of the machine's libstdc++ (skipped when either is absent).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <unistd.h>

#include "symbols/Demangle.h"
#include "symbols/ElfFile.h"
#include "testing/TestRequirements.h"

using namespace ryn::internal;

namespace {

const char* const kLibraryCandidates[] = {"/usr/lib/x86_64-linux-gnu/libstdc++.so.6",
                                          "/usr/lib/aarch64-linux-gnu/libstdc++.so.6", "/usr/lib64/libstdc++.so.6",
                                          "/usr/lib/libstdc++.so.6"};

// The search resumes just past each replacement, so text inserted by a replacement is never
// rewritten again; for example, replacing "a" by "aa" in "aba" gives "aabaa" and stops.
std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// This demangler's own wording, rewritten into c++filt's.
std::string ours_as_cxxfilt(std::string s)
{
    // Drops the constructor and destructor variant markers such as [base] and [virtual], which
    // c++filt does not print.
    s = std::regex_replace(s, std::regex(R"(\[(base|virtual|new)\])"), "");
    s = replace_all(s, "typeinfo structure for", "typeinfo for");
    s = replace_all(s, "virtual table for", "vtable for");
    // The lazy match keeps the cut inside a single thunk's offset text.
    s = std::regex_replace(s, std::regex(R"((covariant )?virtual thunk \(.*?\) to)"), "thunk to");
    const std::string traits = "<char, std::char_traits<char> >";
    const std::pair<const char*, std::string> abbreviations[] = {
        {"string", "basic_string<char, std::char_traits<char>, std::allocator<char> >"},
        {"istream", "basic_istream" + traits},
        {"ostream", "basic_ostream" + traits},
        {"iostream", "basic_iostream" + traits},
    };
    // Constructor and destructor names are rewritten before the general std::<name> rule, because
    // that rule alone would turn std::string::string into the long basic_string form followed by
    // ::string, whereas c++filt names the member basic_string.
    for (const auto& a : abbreviations) {
        const std::string shortName = a.first;
        const std::string basic = "basic_" + shortName;
        s = replace_all(s, "std::" + shortName + "::~" + shortName, "std::" + a.second + "::~" + basic);
        s = replace_all(s, "std::" + shortName + "::" + shortName, "std::" + a.second + "::" + basic);
        s = std::regex_replace(s, std::regex("std::" + shortName + "\\b"), "std::" + a.second);
    }
    return s;
}

std::string cxxfilt_wording(std::string s)
{
    return std::regex_replace(s, std::regex(R"((non-virtual|virtual|covariant return) thunk to)"), "thunk to");
}

// Qualifier placement differs ("const char*" against "char const*"): compare the text without qualifiers and
// without blanks, and the number of qualifiers apart.
std::pair<std::string, int> canonical(const std::string& s)
{
    // Static, so the pattern is compiled once for all names; the count keeps "f(const char*)"
    // apart from "f(char*)", although both strip to the same text.
    static const std::regex qualifier(R"(\b(const|volatile)\b)");
    const int count = static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), qualifier),
                                                     std::sregex_iterator()));
    std::string rest = std::regex_replace(s, qualifier, "");
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == ' '; }), rest.end());
    return {rest, count};
}

TEST(DemangleCorpus, AgreesWithCxxfiltOnLibstdcxxDynamicSymbols)
{
    std::string library;
    for (const char* c : kLibraryCandidates) {
        // The first readable candidate path wins.
        if (access(c, R_OK) == 0) {
            library = c;
            break;
        }
    }
    KT9_REQUIRE_COMMANDS("binutils", "c++filt");
    ASSERT_FALSE(library.empty()) << "no libstdc++ shared library found (it comes with the Debian package "
                                     "libstdc++6)";

    ElfStream stream;
    ASSERT_TRUE(stream.open(library));
    ElfFile elf(&stream);
    {
        std::lock_guard<std::recursive_mutex> guard(stream.mutex);
        ASSERT_EQ(elf.load(), 0);
    }
    ASSERT_EQ(elf.load_dynamic(), 0);
    std::set<std::string> unique;
    for (std::uint64_t i = 0; i < elf.dynamic_symbol_count(); ++i) {
        const char* n = elf.dynamic_symbol_name(i);
        if (n == nullptr) continue;
        std::string name(n);
        // Cuts any symbol-version suffix after '@'; the set then drops names that differed only in
        // that suffix and sorts the rest.
        name = name.substr(0, name.find('@'));
        if (name.rfind("_Z", 0) == 0) unique.insert(name);
    }
    // More than 1000 names shows that a real library was read.
    ASSERT_GT(unique.size(), 1000u);
    const std::vector<std::string> names(unique.begin(), unique.end());

    const std::string in = std::string(KT9_BINARY_DIR) + "/demangle_corpus_in.txt";
    const std::string out = std::string(KT9_BINARY_DIR) + "/demangle_corpus_out.txt";
    {
        std::ofstream f(in);
        for (const std::string& n : names) f << n << '\n';
    }
    // c++filt writes one line for each input line, so line i of its output belongs to names[i];
    // the size check below depends on this.
    ASSERT_EQ(std::system(("c++filt < '" + in + "' > '" + out + "'").c_str()), 0);
    std::ifstream f(out);
    std::vector<std::string> expected;
    for (std::string line; std::getline(f, line);) expected.push_back(line);
    ASSERT_EQ(expected.size(), names.size());

    std::size_t decoded = 0, mismatches = 0;
    std::vector<char> buffer(4096);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Demangle(names[i].c_str(), buffer.data(), buffer.size());
        const std::string ours = buffer.data();
        if (ours == names[i]) continue;  // not understood: falls back to the name, which is allowed
        ++decoded;
        // Never succeed where c++filt fails.
        EXPECT_NE(expected[i], names[i]) << names[i] << " -> " << ours;
        // Both sides are brought to one wording and then compared regardless of qualifier
        // placement and blanks.
        if (canonical(ours_as_cxxfilt(ours)) != canonical(cxxfilt_wording(expected[i]))) {
            ++mismatches;
            ADD_FAILURE() << names[i] << "\n  c++filt: " << expected[i] << "\n  ours:    " << ours;
            // Stops after 21 mismatches, so one systematic difference does not flood the output.
            if (mismatches > 20) break;
        }
    }
    // Most real names use only the constructs this demangler knows.
    EXPECT_GT(decoded * 10, names.size() * 8) << decoded << " of " << names.size();
}

}  // namespace
