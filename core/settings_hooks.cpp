#include "core/settings_hooks.h"

#include <atomic>

#include "platform/afx/resource.h"
#include "platform/win/debug.h"

namespace core {
namespace {

int DebugBox(const char* text, unsigned type) {
    win::DebugPrintf("message box: %s", text);
    return (type & 0x0F) == kBoxOkCancel ? kAnswerCancel : kAnswerOk;
}

std::string LibraryText(unsigned id) {
    std::string text;
    if (!win::LoadResourceString(id, &text))
        text = std::to_string(id);
    return text;
}

std::atomic<SettingsBoxHandler> boxHandler{&DebugBox};
std::atomic<SettingsTextSource> textSource{&LibraryText};

}  // namespace

int SettingsMessageBox(const char* text, unsigned type) {
    return boxHandler.load()(text ? text : "", type);
}

void SetSettingsBoxHandler(SettingsBoxHandler handler) {
    boxHandler = handler ? handler : &DebugBox;
}

std::string SettingsText(unsigned id) {
    return textSource.load()(id);
}

void SetSettingsTextSource(SettingsTextSource source) {
    textSource = source ? source : &LibraryText;
}

}  // namespace core
