#pragma once
// HRESULT-style result codes of the symbol library and its C-style interface (negative = failure).
#include <cstdint>

constexpr std::int32_t QMV_S_OK = 0;
constexpr std::int32_t QMV_E_NOTIMPL = static_cast<std::int32_t>(0x80004001u);
constexpr std::int32_t QMV_E_POINTER = static_cast<std::int32_t>(0x80004003u);
constexpr std::int32_t QMV_E_FAIL = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t QMV_E_OUTOFMEMORY = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t QMV_E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);
constexpr std::int32_t QMV_E_UNEXPECTED = static_cast<std::int32_t>(0x8000FFFFu);

// The ELF reader's own codes.
constexpr std::int32_t ELF_E_UNKNOWN_FILE_TYPE = static_cast<std::int32_t>(0x80520004u);
constexpr std::int32_t ELF_E_FILE_NOT_FOUND = static_cast<std::int32_t>(0x80520012u);
constexpr std::int32_t ELF_E_FILE_ACCESS_DENIED = static_cast<std::int32_t>(0x80520015u);
constexpr std::int32_t ELF_E_FILE_CORRUPTED = static_cast<std::int32_t>(0x80520018u);

// A short name for a code ("ELF_E_FILE_CORRUPTED", "E_INVALIDARG", ...); "unknown result" for any other value.
const char* result_code_name(std::int32_t code);
