// Shared helpers of the fuzz targets: a private folder for the readers that take files, and the
// fuzzer's bytes as the texts the readers are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder of this process, made on first use and removed at exit; ends with '/'.
const std::string& Folder();
// Writes the bytes to Folder() + name (replacing the file).
std::string WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string ReadFile(const std::string& path);
// The bytes as a string (zero bytes included).
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
// A fault the sanitizers cannot see: report it and stop as a crash.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

}  // namespace fuzz
