// Test support for the automation channel's dialog commands (platform/afx/automation.h): one
// command over the channel's socket, and the "dialog" answer read back into its controls.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// One command to the channel at `socketPath`; "" when it cannot be reached within `seconds`.
std::string AutomationCommand(const std::string& socketPath, const std::string& line,
                              double seconds = 20);

struct DialogControl {
    unsigned id = 0;
    std::string kind;   // button, check, radio, edit, list, combo, scroll, progress, ...
    std::string flags;  // e enabled, v visible, f focused
    int x = 0, y = 0, width = 0, height = 0;
    int check = -1;  // -1 where the control has none
    int value = -1;  // -1 where the control has none
    std::string text;

    bool Enabled() const { return flags.find('e') != std::string::npos; }
    bool Focused() const { return flags.find('f') != std::string::npos; }
    // The middle of the control, in dialog client coordinates: "x y".
    std::string Middle() const;
};

struct DialogState {
    unsigned templateId = 0;
    std::string title;
    std::vector<DialogControl> controls;

    const DialogControl* Find(unsigned id) const;
};

// The "dialog" answer read back; nothing for an error or an answer that does not parse.
std::optional<DialogState> ParseDialog(const std::string& answer);

}  // namespace testing_support
