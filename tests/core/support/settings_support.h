// A temporary installation for the settings and disc tests (install folder, two disc folders
// and the Windows folder, each named by a Windows path ending with a backslash), and a message
// box that records what it was shown and answers from a script.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/install_paths.h"
#include "common/temp_tree.h"

namespace testing_support {

class TempInstall {
  public:
    TempInstall();
    ~TempInstall();

    // The folders as the ini would name them.
    core::AppPaths Paths() const;
    // Writes orvane.ini in the Windows folder.
    void WriteIni(const std::string& text) const;

    TempTree tree;  // install/, disc1/, disc2/, windows/

  private:
    ScopedEnv m_windows;
};

// Boxes shown while it lives; each answers with the next scripted answer, else the answer of
// a dismissed box.
class ScriptedBoxes {
  public:
    struct Box {
        std::string text;
        unsigned type;
    };
    explicit ScriptedBoxes(std::deque<int> answers = {});
    ~ScriptedBoxes();
    const std::vector<Box>& Shown() const;
    // Runs before box `index` (0 first) is answered: the user inserting a disc.
    void BeforeAnswer(std::function<void(size_t index)> action);
};

}  // namespace testing_support
