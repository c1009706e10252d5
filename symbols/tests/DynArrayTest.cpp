/*
 * Tests SourcePath, which picks a separator style and normalises a path, and DynArray, a growable
 * array with positional insert, lookup, comparator sort, copying and a reserve that can shrink its
 * count.
 */
#include "symbols/DynArray.h"

#include <gtest/gtest.h>

using namespace ryn::internal;

namespace {

TEST(SourcePath, ClassifiesAndNormalises)
{
    struct Case {
        const char* in;
        SourcePath::Style style;
        const char* out;
        bool absoluteFile;
    };
    // Drive paths and cygdrive or double-backslash forms become backslash drive paths. A '..'
    // after a named component is removed, while "a..b/../c" and "../lib" stay. A doubled '/'
    // collapses but '/./' stays, and a trailing separator is not an absolute file.
    const Case cases[] = {
        {"c:/work/src/../inc/a.h", SourcePath::Backslash, "c:\\work\\inc\\a.h", true},
        {"\\cygdrive\\d\\proj\\x.c", SourcePath::Backslash, "d:\\proj\\x.c", true},
        {"/home/u//src/./a.c", SourcePath::Slash, "/home/u/src/./a.c", true},
        {"a..b/../c", SourcePath::Slash, "a..b/../c", false},
        {"\\\\c\\work\\a.c", SourcePath::Backslash, "c:\\work\\a.c", true},
        {"c:\\work\\", SourcePath::Backslash, "c:\\work\\", false},
        {"src\\a.c", SourcePath::Backslash, "src\\a.c", false},
        {"src/../x.c", SourcePath::Slash, "x.c", false},
        {"/src/../x.c", SourcePath::Slash, "/x.c", true},
        {"../lib/a.c", SourcePath::Slash, "../lib/a.c", false},
        {":Disk:src:a.c", SourcePath::Colon, ":Disk:src:a.c", false},
        {"Disk:src/a.c", SourcePath::Colon, "Disk:src:a.c", true},
        {"12/05/2003 report/x", SourcePath::Slash, "12/05/2003 report/x", false},
        {"plain.c", SourcePath::Backslash, "plain.c", false},
        {"", SourcePath::Backslash, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        SourcePath p(c.in);
        EXPECT_EQ(p.style(), c.style);
        EXPECT_EQ(p.text(), c.out);
        EXPECT_EQ(p.is_absolute_file(), c.absoluteFile);
    }
}

TEST(DynArray, InsertsReservesAndFinds)
{
    DynArray<std::uint64_t> a;
    EXPECT_EQ(a.index_of(5), -1);
    for (std::uint64_t v : {10u, 20u, 30u}) a.append(v);
    // Inserting at 0 shifts the existing elements up by one.
    a.insert(5, 0);
    ASSERT_EQ(a.count(), 4);
    EXPECT_EQ(a[0], 5u);
    EXPECT_EQ(a[3], 30u);
    a.insert(99, 7);  // past the end appends
    EXPECT_EQ(a[4], 99u);
    EXPECT_EQ(a.index_of(30), 3);
    for (int i = 0; i < 20; ++i) a.append(static_cast<std::uint64_t>(i));
    EXPECT_EQ(a.count(), 25);
    // Appending up to 25 elements leaves a capacity of 32.
    EXPECT_EQ(a.capacity(), 32);
    a.sort([](const void* x, const void* y) {
        const auto l = *static_cast<const std::uint64_t*>(x), r = *static_cast<const std::uint64_t*>(y);
        return l < r ? -1 : l > r ? 1 : 0;
    });
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[24], 99u);
    DynArray<std::uint64_t> copy(a);
    EXPECT_EQ(copy.count(), 25);
    // A copy allocates only as many slots as its count.
    EXPECT_EQ(copy.capacity(), 25);
    // A reserve below the count truncates to that size, and reserve(0) empties the array.
    a.reserve(3);
    EXPECT_EQ(a.count(), 3);
    a.reserve(0);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.index_of(0), -1);
}

}  // namespace
