// Element objects are used by one thread each, but the binding's shared state (parser set-up, name tables,
// patterns, limits) is read by every reader: several threads reading and writing at once must agree.
#include "common/xml/ConfigXml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Concurrency, ThreadsReadAndWriteTheSameDocument)
{
    std::ifstream in(std::string(KT9_SOURCE_DIR) + "/common/xml/tests/data/canonical.xml", std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    const std::string original = os.str();

    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                lmx::elmx_error err = -1;
                vexaov::c_VEXAOV_2 doc(original, &err);
                std::string text;
                if (err != 0 || doc.marshal(&text) != 0)
                    text = "error";
                results[t] = text;
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, original);
}

} // namespace
