// Feeds arbitrary bytes to the configuration XML reader (root class and generic document class) and writes
// back whatever was read; a successful read must write and read again.
#include "common/xml/ConfigXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    lmx::elmx_error err = -1;
    vexaov::c_VEXAOV root(text, size, &err);
    std::string out;
    lmx::elmx_error written = root.marshal(&out);
    if (err == 0 && written == 0) {
        // What the reader accepted is written so that it reads back.
        lmx::elmx_error again = -1;
        vexaov::c_VEXAOV back(out, &again);
        if (again != 0)
            std::abort();
    }

    vexaov::c_VEXAOV_2 doc(text, size, &err);
    if (err == 0) {
        std::string docText;
        if (doc.marshal(&docText) == 0) {
            lmx::elmx_error again = -1;
            vexaov::c_VEXAOV_2 back(docText, &again);
            if (again != 0)
                std::abort();
        }
    }
    return 0;
}
