// Where wave clips are stored: each clip id is the member "<id>.wav" of one of the sound
// archives "snd0.bag" .. "snd9.bag" in the data folder, chosen by the id's first character.
//
// Members are read through a reader that the application binds at start-up to its sound
// archive (open the archive in the data folder with 10 slots and tag 0, read the member
// whole, close both). Reads are serialised: one load uses the archive at a time, from
// whichever thread plays a clip.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

// The archive that holds `member` ("9000.wav" -> "snd9.bag"): digits 0, 2, 3, 4, 5, 7, 8
// and 9 name their own archive; '1', '6' and every other character give "snd1.bag". A member
// starting with '1' also writes "Warning: found a 1000 range sound id: <member>" to the
// debugger output.
std::string SoundArchiveFor(const char* member);

// Reads the whole member `member` of the sound archive `archive` into `bytes`; false when the
// archive or the member cannot be opened or read.
using SoundMemberReader =
    std::function<bool(const char* archive, const char* member, std::vector<BYTE>& bytes)>;

// Binds (or, with an empty reader, unbinds) the reader. Without one no clip is found.
void SetSoundMemberReader(SoundMemberReader reader);
bool ReadSoundMember(const char* archive, const char* member, std::vector<BYTE>& bytes);
