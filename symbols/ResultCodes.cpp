/*
 * Turns a result code into a short name for messages by scanning a fixed table of code and name
 * pairs.
 */
#include "symbols/ResultCodes.h"

namespace {
struct CodeName {
    std::int32_t code;
    const char* name;
};
constexpr CodeName kNames[] = {
    {QMV_S_OK, "S_OK"},
    {QMV_E_NOTIMPL, "E_NOTIMPL"},
    {QMV_E_POINTER, "E_POINTER"},
    {QMV_E_FAIL, "E_FAIL"},
    {QMV_E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {QMV_E_INVALIDARG, "E_INVALIDARG"},
    {QMV_E_UNEXPECTED, "E_UNEXPECTED"},
    {ELF_E_UNKNOWN_FILE_TYPE, "ELF_E_UNKNOWN_FILE_TYPE"},
    {ELF_E_FILE_NOT_FOUND, "ELF_E_FILE_NOT_FOUND"},
    {ELF_E_FILE_ACCESS_DENIED, "ELF_E_FILE_ACCESS_DENIED"},
    {ELF_E_FILE_CORRUPTED, "ELF_E_FILE_CORRUPTED"},
};
}  // namespace

// A linear search over the eleven entries; any code not in the table gives "unknown result".
const char* result_code_name(std::int32_t code)
{
    for (const CodeName& entry : kNames) {
        if (entry.code == code) return entry.name;
    }
    return "unknown result";
}
