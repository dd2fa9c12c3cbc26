// Ini files in the Windows folder: every section and key listed reads back, and a write of one
// key keeps every other value and the bytes of the lines before the new section.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/win/ini.h"

namespace {

const char kFile[] = "fuzz.ini";

// The zero-separated names of a list read, with a buffer large enough for the whole file.
std::vector<std::string> List(const char* section, std::size_t size) {
    std::vector<char> buffer(size + 64);
    // The null key asks for a section's key names; with a null section as well, the section names
    // come back.
    DWORD n =
        GetPrivateProfileString(section, nullptr, "", buffer.data(), DWORD(buffer.size()), kFile);
    std::vector<std::string> names;
    // Each name ends at its zero byte, which the step skips: for "a\0bc\0" n is 5, i goes 0, 2, 5
    // and the names are a and bc.
    for (DWORD i = 0; i < n;) {
        std::string name(buffer.data() + i);
        i += DWORD(name.size()) + 1;
        names.push_back(name);
    }
    return names;
}

// Snapshot of the file as (section, key) to value, read through the profile calls. A pair listed
// twice keeps its first entry, since emplace does not overwrite.
std::map<std::pair<std::string, std::string>, std::string> Values(std::size_t size) {
    std::map<std::pair<std::string, std::string>, std::string> out;
    for (const std::string& s : List(nullptr, size))
        for (const std::string& k : List(s.c_str(), size)) {
            std::vector<char> v(size + 64);
            GetPrivateProfileString(s.c_str(), k.c_str(), "", v.data(), DWORD(v.size()), kFile);
            out.emplace(std::make_pair(s, k), std::string(v.data()));
            // The number is dropped; the call only runs the integer reading on the same value.
            GetPrivateProfileInt(s.c_str(), k.c_str(), 0, kFile);
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once, before the first profile call, so that the bare name in kFile resolves to the
    // folder WriteFile fills.
    static const std::string windows = [] {
        std::string w = fuzz::Folder() + "windows";
        std::filesystem::create_directories(w);
        setenv("KESTRIX_WINDOWS_DIR", w.c_str(), 1);
        return w + "/";
    }();
    const std::string path = windows + kFile;
    fuzz::WriteFile(std::string("windows/") + kFile, data, size);
    const auto before = Values(size);

    fuzz::Check(WritePrivateProfileString("KxFuzzNew", "Key", "value", kFile), "write refused");
    const std::string written = fuzz::ReadFile(path);
    const std::string original = fuzz::Text(data, size);
    std::string lower = original;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The byte comparison holds only when the write adds a new section. If the input has the name
    // in any letter case, the key may land inside existing text, so the check is skipped.
    if (lower.find("kxfuzznew") == std::string::npos)
        fuzz::Check(written.compare(0, original.size(), original) == 0,
                    "a new section's write changed the lines before it");
    // The extra 64 bytes leave room for the section just added.
    auto after = Values(size + 64);
    // Compares the keys found in both snapshots, leaving out the section written above, whose
    // value may rightly change.
    for (const auto& [where, value] : before)
        if (where.first != "KxFuzzNew" && after.count(where))
            fuzz::Check(after[where] == value, "a write changed another key's value");
    return 0;
}
