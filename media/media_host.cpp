/*
 * Holds the settings the application registers and answers with a default for each one not set.
 * They all live in one function-local object, made on first use, so a setter can run before the
 * rest of the engine has started.
 */
#include "media/media_host.h"

#include "media/bag_archive.h"
#include "platform/win/debug.h"
#include "platform/win/paths.h"

namespace {

struct Host {
    std::string install;
    std::string data;
    // Kept apart from the string so that a folder set to empty still counts as set and does not
    // bring the default back.
    bool haveInstall = false;
    bool haveData = false;
    BagArchive* pictures = nullptr;
    bool paletteDisplay = true;
    void (*show)(LPCSTR) = nullptr;
};

Host& TheHost() {
    static Host host;
    return host;
}

std::string ExecutableFolder() {
    const std::string exe = win::ExecutablePath();
    const auto slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

void media::SetInstallFolder(std::string folder) {
    TheHost().install = std::move(folder);
    TheHost().haveInstall = true;
}

std::string media::InstallFolder() {
    return TheHost().haveInstall ? TheHost().install : ExecutableFolder();
}

void media::SetDataFolder(std::string folder) {
    TheHost().data = std::move(folder);
    TheHost().haveData = true;
}

// Falls back through InstallFolder, so setting just the install folder moves the data folder with
// it.
std::string media::DataFolder() {
    return TheHost().haveData ? TheHost().data : InstallFolder();
}

void media::SetPictureArchive(BagArchive* archive) {
    TheHost().pictures = archive;
}

BagArchive& media::PictureArchive() {
    static BagArchive own;
    // The pointer is looked up on each call, so a reference taken earlier does not follow a later
    // SetPictureArchive.
    return TheHost().pictures ? *TheHost().pictures : own;
}

void media::SetPaletteDisplay(bool on) {
    TheHost().paletteDisplay = on;
}

bool media::PaletteDisplay() {
    return TheHost().paletteDisplay;
}

void media::SetMessageBox(void (*show)(LPCSTR)) {
    TheHost().show = show;
}

void media::ShowMessage(LPCSTR text) {
    if (TheHost().show)
        TheHost().show(text);
    else
        win::DebugPrintf("%s", text ? text : "");
}
