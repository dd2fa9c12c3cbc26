#include "core/settings_hooks.h"

#include <atomic>

#include "core/ui_hooks.h"
#include "platform/afx/resource.h"
#include "platform/win/debug.h"

namespace core {
namespace {

// Until the application installs its box, a plain message goes where the core's other
// messages go, and a question gets the answer of a dismissed box.
int DefaultBox(const char* text, unsigned type) {
    if ((type & 0x0F) == kBoxOkCancel) {
        win::DebugPrintf("question: %s", text);
        return kAnswerCancel;
    }
    ShowMessage(text);
    return kAnswerOk;
}

std::string LibraryText(unsigned id) {
    std::string text;
    if (!win::LoadResourceString(id, &text))
        text = std::to_string(id);
    return text;
}

std::atomic<SettingsBoxHandler> boxHandler{&DefaultBox};
std::atomic<SettingsTextSource> textSource{&LibraryText};

}  // namespace

int SettingsMessageBox(const char* text, unsigned type) {
    return boxHandler.load()(text ? text : "", type);
}

void SetSettingsBoxHandler(SettingsBoxHandler handler) {
    boxHandler = handler ? handler : &DefaultBox;
}

std::string SettingsText(unsigned id) {
    return textSource.load()(id);
}

void SetSettingsTextSource(SettingsTextSource source) {
    textSource = source ? source : &LibraryText;
}

}  // namespace core
