// What the core needs from the user interface, as replaceable functions: the framework installs
// a real message box and the resource library's strings at start-up. Until then messages go to
// the debugger output and texts come from the core's own defaults, so the core runs headless
// (tools, tests, the data generator).
#pragma once

#include <string>

namespace core {

using MessageHandler = void (*)(const char* text);
using TextSource = std::string (*)(unsigned int id);

// Shows a message to the user (a message box once the framework is up).
void ShowMessage(const char* text);
void SetMessageHandler(MessageHandler handler);  // nullptr restores the default

// A resource string by id. The default knows the few texts the core itself shows.
std::string ResourceText(unsigned int id);
void SetTextSource(TextSource source);  // nullptr restores the default

constexpr unsigned int kTextTimeLoss = 61482;     // notation of a loss on time (max 8 chars)
constexpr unsigned int kTextResignation = 61487;  // notation of a resignation (max 8 chars)

}  // namespace core
