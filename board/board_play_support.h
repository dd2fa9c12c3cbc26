// Small helpers shared by the files that play moves on the board view.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace board_play {

// The sound channels the board uses (the first four hold their preloaded clips).
constexpr int kSlideChannel = 1;
constexpr int kDropChannel = 2;
constexpr int kRefusalChannel = 3;
constexpr int kCaptureChannel = 4;
constexpr int kSpeechChannel = 5;
constexpr int kCheckChannel = 7;
constexpr int kRemarkChannel = 8;

// Resource string `id`, empty when missing.
std::string Text(UINT id);
// Plays the clip preloaded on `channel` once.
void PlayPreloaded(int channel);
// Plays clip `id` on `channel`, stopping the channel first.
void PlayOn(int channel, const char* id);
int LineCount();
// The explanation-boxes setting.
bool ExplanationsOn();

}  // namespace board_play
