/*
 * Pins Exception's message formatting, type names, the trace text that formatExceptionTrace
 * appends, and how copies of an exception share its nested exceptions.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Exception.h"

namespace vexaov {
namespace {

TEST(ExceptionTest, PrintfMessageAtTheFixedBufferLimitAndBeyond) {
  // The lengths straddle 255 and 256 and go far beyond, so a message longer than any fixed buffer
  // must come back whole through both getMessage and what().
  for (std::size_t length : {0u, 1u, 253u, 254u, 255u, 256u, 1000u}) {
    const std::string text(length, 'x');
    Exception e("f.cpp", 1, "%s", text.c_str());
    EXPECT_EQ(e.getMessage(), text) << length;
    EXPECT_STREQ(e.what(), text.c_str());
  }
  Exception e("f.cpp", 1, "id %d of %s", 42, "source");
  EXPECT_EQ(e.getMessage(), "id 42 of source");
}

TEST(ExceptionTest, PlainTextKeepsPercentSigns) {
  // With no arguments after the text, the text is not used as a format, so "%d" and "%" survive
  // literally.
  Exception a("f.cpp", 2, "100% sure %d");
  EXPECT_EQ(a.getMessage(), "100% sure %d");
  Exception b("f.cpp", 2, std::string("50%"));
  EXPECT_EQ(b.getMessage(), "50%");
  EXPECT_EQ(b.getType(), "Exception");
}

TEST(ExceptionTest, TraceTexts) {
  Exception plain("src/a.cpp", 12, "broken");
  std::string trace;
  formatExceptionTrace(trace, plain);
  EXPECT_EQ(trace, "src/a.cpp line 12, type Exception, broken");
  formatExceptionTrace(trace, plain);  // appends without a separator
  EXPECT_EQ(trace, "src/a.cpp line 12, type Exception, brokensrc/a.cpp line 12, type Exception, broken");

  BadCastException cast("b.cpp", 7, "not an int");
  EXPECT_STREQ(cast.what(), "not an int");
  trace.clear();
  formatExceptionTrace(trace, cast);
  EXPECT_EQ(trace, "b.cpp line 7, type BadCastException, not an int");

  Exception outer("o.cpp", 3, "outer");
  outer.addNestedException(Exception("i1.cpp", 1, "first"));
  outer.addNestedException(Exception("i2.cpp", 2, "second"));
  trace.clear();
  formatExceptionTrace(trace, outer);
  // Nested exceptions come first in the order they were added, each ended by " ->\n", and the
  // outer one comes last with no terminator.
  EXPECT_EQ(trace,
            "i1.cpp line 1, type Exception, first ->\n"
            "i2.cpp line 2, type Exception, second ->\n"
            "o.cpp line 3, type Exception, outer");
}

TEST(ExceptionTest, CopiesShareTheInnerList) {
  Exception outer("o.cpp", 3, "outer");
  outer.addNestedException(Exception("i.cpp", 1, "inner"));
  Exception copy(outer);
  // Copying shares one nested-list object rather than duplicating it.
  EXPECT_EQ(copy.getNestedExceptions().get(), outer.getNestedExceptions().get());
  EXPECT_TRUE(copy.hasNestedException());
  EXPECT_FALSE(Exception("x", 1, "y").hasNestedException());
}

TEST(ExceptionTest, NegativeLinePrintsUnsigned) {
  std::string trace;
  formatExceptionTrace(trace, Exception("f", -1, "m"));
  // A line of -1 appears as 4294967295, which is 2^32 - 1, the value -1 takes as a 32-bit unsigned
  // number.
  EXPECT_EQ(trace, "f line 4294967295, type Exception, m");
}

}  // namespace
}  // namespace vexaov
