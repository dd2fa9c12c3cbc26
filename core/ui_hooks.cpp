#include "core/ui_hooks.h"

#include <atomic>

#include "platform/afx/resource.h"
#include "platform/win/debug.h"

namespace core {
namespace {
void DebugMessage(const char* text) {
    OutputDebugString(text);
}

// The resource library's text; the number itself while the library is not loaded or the string
// is missing, so that a message is never blank.
std::string LibraryText(unsigned int id) {
    std::string text;
    if (!win::LoadResourceString(id, &text) || text.empty())
        text = std::to_string(id);
    return text;
}

std::atomic<MessageHandler> messageHandler{&DebugMessage};
std::atomic<TextSource> textSource{&LibraryText};
}  // namespace

void ShowMessage(const char* text) {
    messageHandler.load()(text ? text : "");
}

void SetMessageHandler(MessageHandler handler) {
    messageHandler = handler ? handler : &DebugMessage;
}

std::string ResourceText(unsigned int id) {
    return textSource.load()(id);
}

void SetTextSource(TextSource source) {
    textSource = source ? source : &LibraryText;
}

}  // namespace core
