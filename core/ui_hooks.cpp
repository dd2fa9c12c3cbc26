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
        // The engine start and the engine's end (the numbers are those of core/engine.h).
        case 61506:
            return "The chess engine could not be started.";
        case 61507:
            return "The chess engine's companion program could not be started.";
        case 61508:
            return "The chess engine's pipes could not be created.";
        case 61509:
            return "The companion program's pipes could not be created.";
        case 61510:
        case 61511:
            return "The chess engine is not available.";
        case 61512:
            return "The chess engine has stopped.";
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
