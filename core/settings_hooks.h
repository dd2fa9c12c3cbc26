// What the settings and disc code needs from the user interface: a message box that answers,
// and the resource library's texts. The application installs a real box at start-up; until
// then a plain message goes to core::ShowMessage (ui_hooks.h) and a question is answered
// Cancel, as a dismissed box would be, so the code runs headless without waiting for a user.
#pragma once

#include <string>

namespace core {

// Box types and answers, numerically the framework's MB_ and ID values, so the handler can
// pass them straight to its message box.
constexpr unsigned kBoxOk = 0x00;
constexpr unsigned kBoxOkCancel = 0x01;
constexpr unsigned kBoxIconExclamation = 0x30;
constexpr unsigned kBoxIconInformation = 0x40;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;

// Shows `text` in a box of `type` and returns the button chosen.
using SettingsBoxHandler = int (*)(const char* text, unsigned type);
int SettingsMessageBox(const char* text, unsigned type);
void SetSettingsBoxHandler(SettingsBoxHandler handler);  // nullptr restores the default

// Resource string `id`; the default source reads the loaded resource library and gives the
// number itself ("61616") when the string is missing, so a message is never blank.
using SettingsTextSource = std::string (*)(unsigned id);
std::string SettingsText(unsigned id);
void SetSettingsTextSource(SettingsTextSource source);  // nullptr restores the default

}  // namespace core
