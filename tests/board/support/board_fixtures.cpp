#include "support/board_fixtures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/afx/msgbox.h"

namespace board_test {

BoardApp::BoardApp(const std::string& dataFolder) : sound(new RecordingSound) {
    tree.MakeFolder("install");
    tree.MakeFolder("data");
    install = tree.Path("install/");
    data = dataFolder.empty() ? tree.Path("data/") : dataFolder;
    app.m_installFolder = strdup(install.c_str());
    std::snprintf(app.m_dataFolder, sizeof app.m_dataFolder, "%s", data.c_str());
    app.m_pSound = sound;
    app.m_settings[core::kSetAnimateMoves] = 1;
}

BoardApp::~BoardApp() = default;

std::string StageFolder() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    if (!stage || !std::filesystem::exists(std::string(stage) + "/disc1/tiles.bag"))
        return "";
    return stage;
}

BoxCounter::BoxCounter() {
    win::SetMessageBoxResponder([this](const std::string&, UINT) {
        ++count;
        return IDOK;
    });
}

BoxCounter::~BoxCounter() {
    win::SetMessageBoxResponder(nullptr);
}

}  // namespace board_test
