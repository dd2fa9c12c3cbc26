// A temporary folder tree for file tests, removed with everything in it at the end.
#pragma once

#include <string>

namespace testing_support {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The tree's real root, without a trailing slash.
    const std::string& Root() const { return m_root; }
    // Root() + "/" + relative.
    std::string Path(const std::string& relative) const;
    // Writes a file (folders created as needed).
    void Write(const std::string& relative, const std::string& content) const;
    void MakeFolder(const std::string& relative) const;
    // The file's content; "<missing>" when it cannot be read.
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

  private:
    std::string m_root;
};

// `path` with every '/' turned into '\\', as the system writes paths.
std::string Backslashed(std::string path);

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);  // null value: unset
    ~ScopedEnv();

  private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

}  // namespace testing_support
