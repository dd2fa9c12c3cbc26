/*
 * Sets up a throwaway installation and replaces the settings message box with one that answers
 * from a script. Script, record and hook are file-level variables behind every ScriptedBoxes
 * object, so one such object can be in use at a time.
 */
#include "support/settings_support.h"

#include "core/settings_hooks.h"

namespace testing_support {
namespace {

std::deque<int> answers;
std::vector<ScriptedBoxes::Box> shown;
std::function<void(size_t)> beforeAnswer;

int Answer(const char* text, unsigned type) {
    // Recorded before the hook runs, so the hook's index is that of the box now waiting.
    shown.push_back({text, type});
    if (beforeAnswer)
        beforeAnswer(shown.size() - 1);
    // With the script used up, the low four bits of the type decide: OK/Cancel answers Cancel,
    // other button sets OK.
    if (answers.empty())
        return (type & 0x0F) == core::kBoxOkCancel ? core::kAnswerCancel : core::kAnswerOk;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

TempInstall::TempInstall() : m_windows("KESTRIX_WINDOWS_DIR", tree.Path("windows").c_str()) {
    for (const char* folder : {"install", "disc1", "disc2", "windows"})
        tree.MakeFolder(folder);
}

TempInstall::~TempInstall() = default;

core::AppPaths TempInstall::Paths() const {
    core::AppPaths paths;
    paths.installFolder = Backslashed(tree.Path("install")) + "\\";
    paths.disc1Folder = Backslashed(tree.Path("disc1")) + "\\";
    paths.disc2Folder = Backslashed(tree.Path("disc2")) + "\\";
    paths.dataFolder = paths.disc1Folder;
    return paths;
}

void TempInstall::WriteIni(const std::string& text) const {
    tree.Write("windows/orvane.ini", text);
}

ScriptedBoxes::ScriptedBoxes(std::deque<int> script) {
    answers = std::move(script);
    shown.clear();
    core::SetSettingsBoxHandler(&Answer);
}

ScriptedBoxes::~ScriptedBoxes() {
    core::SetSettingsBoxHandler(nullptr);
    answers.clear();
    beforeAnswer = nullptr;
}

void ScriptedBoxes::BeforeAnswer(std::function<void(size_t index)> action) {
    beforeAnswer = std::move(action);
}

const std::vector<ScriptedBoxes::Box>& ScriptedBoxes::Shown() const {
    return shown;
}

}  // namespace testing_support
