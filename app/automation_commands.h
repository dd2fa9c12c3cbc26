// The program's own automation commands, added to the channel of platform/afx/automation.h.
#pragma once

void RegisterProgramAutomation();
