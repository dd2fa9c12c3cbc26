// The string ids of the program's code against the resource library it ships with: every id the
// code names has a text there, and no source file spells a string's number past
// resources/string_ids.h (whose ids the compiler checks against strings.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/real_resources.h"

namespace {

namespace fs = std::filesystem;

std::string Source() {
    const char* s = std::getenv("KESTRIX_SOURCE");
    return s ? s : ".";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with its comments and the contents of its string and character literals blanked
// (line breaks kept), so that only code is left to look at.
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            end = end == std::string::npos ? text.size() : end;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (text.compare(i, 2, "R\"") == 0) {
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            size_t end = text.find(close, open);
            end = end == std::string::npos ? text.size() : end + close.size();
            blank(i + 2, end - 1);
            i = end;
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            size_t k = i + 1;
            while (k < text.size() && text[k] != quote && text[k] != '\n')
                k += text[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct SourceFile {
    std::string name;  // relative to the source tree
    std::string code;  // CodeOnly
};

// The system's own sources: everything that shows the user a text.
std::vector<SourceFile> SystemSources() {
    std::vector<SourceFile> files;
    for (const char* folder : {"core", "media", "board", "frames", "commentary", "app"}) {
        const fs::path root = fs::path(Source()) / folder;
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h")
                files.push_back({fs::relative(entry.path(), Source()).string(),
                                 CodeOnly(ReadFile(entry.path()))});
        }
    }
    return files;
}

int LineOf(const std::string& text, size_t at) {
    return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// Every TextId(n) of the named ids and of the sources, with where it stands.
std::map<unsigned int, std::string> NamedIds() {
    std::vector<SourceFile> files = SystemSources();
    const fs::path header = fs::path(Source()) / "resources/string_ids.h";
    files.push_back({"resources/string_ids.h", CodeOnly(ReadFile(header))});
    std::map<unsigned int, std::string> ids;
    const std::regex textId(R"(\bTextId\(\s*([0-9]+)\s*\))");
    for (const SourceFile& f : files)
        for (std::sregex_iterator m(f.code.begin(), f.code.end(), textId), end; m != end; ++m)
            ids.emplace(unsigned(std::stoul((*m)[1])),
                        f.name + ":" + std::to_string(LineOf(f.code, size_t(m->position()))));
    return ids;
}

TEST(StringIds, EveryIdTheCodeNamesHasItsTextInTheShippedLibrary) {
    const std::map<unsigned int, std::string> ids = NamedIds();
    ASSERT_FALSE(ids.empty()) << "resources/string_ids.h was not read";
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    for (const auto& [id, where] : ids)
        EXPECT_FALSE(resources.Text(id).empty()) << "string " << id << " (" << where << ")";
}

// A string's number spelled in the code escapes the compiler's check. Numbers of the string
// range (0xF000-0xF0FF) stand only in string_ids.h, or name a command, control or dialog
// (ID_..., IDC_..., IDD_...); the text loaders and boxes never take a bare number.
TEST(StringIds, NoSourceFileSpellsAStringNumber) {
    const std::regex number(R"(\b[0-9]+\b)");
    const std::regex loaderCall(
        R"(\b(AfxMessageBox|LoadString|LoadResourceString|ResourceText|SettingsText|Text)\s*\(\s*[0-9])");
    const std::regex commandId(R"(\bID[A-Z]?_\w+\s*=\s*)");
    std::set<std::string> found;  // a line once, however many rules it breaks
    for (const SourceFile& f : SystemSources()) {
        std::istringstream lines(f.code);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            const std::string where = f.name + ":" + std::to_string(n) + ": ";
            if (std::regex_search(line, loaderCall))
                found.insert(where + line);
            for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) {
                const unsigned long value = std::stoul(m->str());
                const size_t at = size_t(m->position());
                const bool hex = at >= 1 && (line[at - 1] == 'x' || line[at - 1] == 'X');
                if (hex || value < 0xF000 || value > 0xF0FF)
                    continue;
                const std::string before = line.substr(0, at);
                std::smatch id;
                if (std::regex_search(before, id, commandId) &&
                    size_t(id.position() + id.length()) == before.size())
                    continue;
                found.insert(where + line);
            }
        }
    }
    std::string report;
    for (const std::string& f : found)
        report += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "name these strings in resources/string_ids.h:" << report;
}

}  // namespace
