/*
 * Checks Demangle against fixed expectations: Itanium and older-scheme names in this demangler's
 * own wording, the unchanged name when a name cannot be decoded, cutting to the buffer size,
 * bounded work on crafted inputs, and the sizes and some rows of its lookup tables. Each case goes
 * through a small helper that reads back the terminated text.
 */
#include "symbols/Demangle.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace ryn::internal;

namespace {

std::string demangle(const std::string& name, std::size_t size = 4096)
{
    // Filling with 0x7f rather than zeros means output left without a terminator shows up as
    // trailing 0x7f characters instead of passing unnoticed.
    std::string buffer(size, '\x7f');
    Demangle(name.c_str(), &buffer[0], size);
    return buffer.c_str();
}

TEST(Demangle, ItaniumNamesInThisSystemsWording)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // C2 and D0 forms carry [base] and [virtual] markers while C1 has none, and const member
    // functions print const followed by a blank.
    const Case cases[] = {
        {"_Z3foov", "foo()"},
        {"__Z3foov", "foo()"},
        {"_ZN3Foo3barEi", "Foo::bar(int)"},
        {"_ZNK3Foo3barEv", "Foo::bar()const "},
        {"_ZN3FooC2Ev", "Foo::Foo[base]()"},
        {"_ZN3FooD0Ev", "Foo::~Foo[virtual]()"},
        {"_ZN3FooC1Ev", "Foo::Foo()"},
        {"_ZTV3Foo", "virtual table for Foo"},
        {"_ZTI3Foo", "typeinfo structure for Foo"},
        {"_ZTS3Foo", "typeinfo name for Foo"},
        {"_ZTT3Foo", "VTT for Foo"},
        {"_ZThn8_N3Foo3barEv", "virtual thunk (-8) to Foo::bar()"},
        {"_ZGVZ4mainvE1x", "guard variable for main()::x"},
        {"_Z1fIiEvT_", "void f<int>(int)"},
        {"_Z1fPFviE", "f(void(*)(int))"},
        {"_Z1fPA10_i", "f(int(*)[10])"},
        {"_Z1fRA0_i", "f(int(&)[*])"},
        {"_Z1fPKc", "f(const char*)"},
        {"_Z1fKPc", "f(char*const )"},
        {"_Z1f3FooIS_IiEE", "f(Foo<Foo<int> >)"},
        {"_Z1fSsSs", "f(std::string, std::string)"},
        {"_ZplRK3FooS1_", "operator+(const Foo&, const Foo&)"},
        {"_ZN2ns6Widget4makeEPKcm", "ns::Widget::make(const char*, unsigned long)"},
        {"_ZNSt6vectorIiSaIiEE9push_backERKi", "std::vector<int, std::allocator<int> >::push_back(const int&)"},
        {"_Z1fILi3EEvv", "void f<3>()"},
        {"_Z1fILb1EEvv", "void f<true>()"},
        {"_ZN1AcviEv", "A::operator int()"},
        {"_Z1fM3Fooi", "f(int Foo::*)"},
        {"_ZZ4mainvE1x_0", "main()::x # 0"},
        {"_Z1fPPc", "f(char**)"},
        {"_ZNSsC1Ev", "std::string::string()"},
        // Not decodable: the name comes back unchanged.
        {"_Z1fDn", "_Z1fDn"},
        {"_Z3foo", "foo"},
        {"_Z3fooi!", "_Z3fooi!"},
        {"_Z1fS0_", "_Z1fS0_"},
        {"_Z999foo", "_Z999foo"},
    };
    for (const Case& c : cases) EXPECT_EQ(demangle(c.in), c.out) << c.in;
}

TEST(Demangle, SubstitutionIndexesAreBase36)
{
    // 38 distinct class types, then S10_ (= 36 + 1 + 1) names the 38th candidate.
    std::string name = "_Z1f";
    std::string expected = "f(";
    for (int i = 0; i < 38; ++i) {
        const std::string cls = "C" + std::to_string(100 + i);
        // Each class name is prefixed with its length, for example 4C100, as an Itanium source
        // name.
        name += std::to_string(cls.size()) + cls;
        expected += cls + ", ";
    }
    name += "S10_";
    // C137 is the class made at i = 37, the last of the 38.
    expected += "C137)";
    EXPECT_EQ(demangle(name), expected);
}

TEST(Demangle, OlderSchemeInThisSystemsWording)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"foo__Fi", "foo(int)"},
        {"foo__FiPc", "foo(int,char*)"},
        {"foo__Fv", "foo()"},
        {"foo__Fie", "foo(int,...)"},
        {"foo__Fe", "foo(...)"},
        {"bar__3FooCFi", "Foo::bar(int) const"},
        {"__ct__3FooFv", "Foo::Foo()"},
        {"__dt__Q22Ns3FooFv", "Ns::Foo::~Foo()"},
        {"__dt__Q23Ns3FooFv", "__dt__Q23Ns3FooFv"},  // a component length past its text
        {"__pl__3FooFRC3Foo", "Foo::operator +(const Foo&)"},
        {"__opi__3FooFv", "Foo::operator int()"},
        {"f__FPFi_v", "f(void (*)(int))"},
        {"f__FPA10_i", "f(int (*)[10])"},
        {"f__FA2_A3_i", "f(int[2][3])"},
        {"f__FM3Fooi", "f(int Foo::*)"},
        {"f__FCUc", "f(const unsigned char)"},
        {"f__FCPc", "f(char*const)"},
        {"f__FFv_i", "f(int(void))"},
        {"x__3Foo", "Foo::x"},
        {"size__6vec<i>Fv", "vec<int>::size()"},
        {"__ct__6vec<i>Fv", "vec<int>::vec()"},
        {"get__11Map<i,3,Pc>Fv", "Map<int, 3, char*>::get()"},
        {"f__F6vec<i", "f__F6vec<i"},
        {"_#foo__Fi", "foo(int)"},
        {"_#foo__FQ0", "foo__FQ0"},
        {"foo__bar", "foo__bar"},
        {"plain_name", "plain_name"},
        {"__ct__Fi", "__ct__Fi"},
    };
    for (const Case& c : cases) EXPECT_EQ(demangle(c.in), c.out) << c.in;

    // A 300-character plain name comes back cut to 255 characters.
    EXPECT_EQ(demangle(std::string(300, 'a')), std::string(255, 'a'));
    // A buffer of 8 holds seven characters and the terminator, so foo(int,char*) is cut to
    // foo(int; likewise, size 5 leaves Foo:.
    EXPECT_EQ(demangle("foo__FiPc", 8), "foo(int");
    EXPECT_EQ(demangle("_ZN3Foo3barEi", 5), "Foo:");
}

TEST(Demangle, CraftedNamesStayBounded)
{
    // Deep nesting and self-multiplying substitutions must end quickly and fall back or succeed, never crash.
    const std::string deep = "_Z1f" + std::string(100000, 'P') + "i";
    EXPECT_EQ(demangle(deep), deep.substr(0, 255));  // falls back as a plain name, cut like one
    std::string blowup = "_Z1f1A";
    for (int i = 0; i < 40; ++i) blowup += "S" + std::to_string(i) + "_";
    blowup = "_Z1fPFv1AE";
    // Each appended function-pointer parameter refers back to earlier substitutions; the test
    // checks only that the call returns.
    for (int i = 0; i < 60; ++i) blowup += "PFvS" + std::to_string(i % 10) + "_S" + std::to_string(i % 10) + "_E";
    (void)demangle(blowup);
    const std::string oldDeep = "f__F" + std::string(50000, 'P') + "i";
    // The older-scheme deep name falls back cut to 4095 characters, not the 255 of the Itanium
    // case above.
    EXPECT_EQ(demangle(oldDeep), oldDeep.substr(0, 4095));
}

}  // namespace

#include "symbols/DemangleTables.h"

namespace {

TEST(DemangleTables, SizesAndKnownRows)
{
    using namespace ryn::internal::demangle_tables;
    // The table sizes are pinned, so adding or dropping a row fails this test until the count is
    // updated.
    EXPECT_EQ(std::size(kBuiltins), 21u);
    EXPECT_EQ(std::size(kOperators), 50u);
    EXPECT_EQ(std::size(kAbbreviations), 6u);
    EXPECT_EQ(std::size(kOldOperators), 44u);
    EXPECT_EQ(std::size(kOldBasics), 12u);
    // Spot checks on the last builtin, the conversion operator and other rows confirm row order as
    // well as count.
    EXPECT_STREQ(kBuiltins[20].text, "...");
    EXPECT_EQ(kOperators[8].kind, 100);  // cv, the conversion
    EXPECT_STREQ(kOperators[29].text, " new[]");
    EXPECT_STREQ(kAbbreviations[5].full, "std::string");
    EXPECT_STREQ(kOldBasics[11].text, "short double");
    // Every table entry is filled (a short initialiser list would leave null texts behind).
    for (const auto& o : kOperators) EXPECT_NE(o.text, nullptr);
    for (const auto& o : kOldOperators) EXPECT_NE(o.text, nullptr);
}

}  // namespace
