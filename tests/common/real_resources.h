// The staged resource library (kestrix.so) loaded as the program's resources for as long as the
// object lives, so that a test sees the texts the program shows. Header-only: it needs the
// platform library, which only the folders' tests link.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/afx/resource.h"
#include "platform/win/library.h"

namespace testing_support {

class RealResources {
  public:
    RealResources() {
        const char* stage = std::getenv("KESTRIX_STAGE");
        m_library = LoadLibrary((std::string(stage ? stage : "") + "/kestrix/kestrix.so").c_str());
        AfxSetResourceHandle(m_library);
    }
    ~RealResources() {
        AfxSetResourceHandle(nullptr);
        if (m_library)
            FreeLibrary(m_library);
    }
    RealResources(const RealResources&) = delete;
    RealResources& operator=(const RealResources&) = delete;

    bool Loaded() const { return m_library != nullptr; }

    // The library's text of string `id`, "" when it has none.
    static std::string Text(unsigned int id) {
        std::string text;
        win::LoadResourceString(id, &text);
        return text;
    }

  private:
    HINSTANCE m_library = nullptr;
};

}  // namespace testing_support
