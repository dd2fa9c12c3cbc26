/*
 * Gives a test its own scratch folder on disk and a temporary change to an environment variable,
 * each undone by a destructor. The constructor makes the root folder under the system's temporary
 * directory, and the file methods resolve relative names against it. File errors during cleanup go
 * into an error code instead of being thrown.
 */
#include "common/temp_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string base = fs::temp_directory_path().string() + "/kestrix-test-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer that
    // ends in a zero.
    name.push_back(0);
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = name.data();
}

TempTree::~TempTree() {
    std::error_code ec;
    // Read-only files and folders must not keep the tree alive.
    for (auto it = fs::recursive_directory_iterator(m_root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_root, ec);
}

std::string TempTree::Path(const std::string& relative) const {
    return m_root + "/" + relative;
}

void TempTree::Write(const std::string& relative, const std::string& content) const {
    fs::path p = Path(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

void TempTree::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
}

std::string TempTree::Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::Exists(const std::string& relative) const {
    // lstat does not follow links, so a symbolic link whose target is gone still exists here.
    struct stat st;
    return ::lstat(Path(relative).c_str(), &st) == 0;
}

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    // The old value is copied before the change, as setenv may invalidate getenv's pointer. m_had
    // tells a variable that was empty from one that was not set.
    const char* old = std::getenv(name);
    m_had = old != nullptr;
    if (old)
        m_old = old;
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (m_had) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

}  // namespace testing_support
