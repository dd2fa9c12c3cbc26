/*
 * Gives the fuzz targets one temporary folder per process, binary file reads and writes, and a
 * failure path that ends in abort. A function-local static owns the folder, so the first Folder()
 * call, often made through WriteFile, creates it.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

namespace {

struct TempFolder {
    TempFolder() {
        // KESTRIX_FUZZ_TMP: where the run keeps its files (a crash leaves them there).
        const char* base = std::getenv("KESTRIX_FUZZ_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrix-fuzz-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the folder's real
        // name.
        if (!mkdtemp(pattern.data()))
            Fail("no temporary folder");
        path = pattern + "/";
    }
    ~TempFolder() {
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

const std::string& Folder() {
    static TempFolder folder;
    return folder.path;
}

std::string WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
