#include "core/ui_hooks.h"

#include <atomic>

#include "platform/win/debug.h"

namespace core {
namespace {
void DebugMessage(const char* text) {
    OutputDebugString(text);
}

std::string DefaultText(unsigned int id) {
    switch (id) {
        case kTextTimeLoss:
            return "time";
        case kTextResignation:
            return "resigns";
        default:
            return {};
    }
}

std::atomic<MessageHandler> messageHandler{&DebugMessage};
std::atomic<TextSource> textSource{&DefaultText};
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
    textSource = source ? source : &DefaultText;
}

}  // namespace core
