// What the core needs from the user interface, as replaceable functions: the framework installs
// a real message box at start-up. Until then messages go to the debugger output, so the core runs
// headless (tools, tests, the data generator). Texts always come from the resource library.
#pragma once

#include <string>

#include "resources/string_ids.h"

namespace core {

using MessageHandler = void (*)(const char* text);
using TextSource = std::string (*)(unsigned int id);

// Shows a message to the user (a message box once the framework is up).
void ShowMessage(const char* text);
void SetMessageHandler(MessageHandler handler);  // nullptr restores the default

// A resource string by id (string_ids.h names them): the library's text, or the number itself
// while no library is loaded.
std::string ResourceText(unsigned int id);
void SetTextSource(TextSource source);  // nullptr restores the default

}  // namespace core
