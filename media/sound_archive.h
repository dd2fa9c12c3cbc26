// Where wave clips are stored: each clip id is the member "<id>.wav" of one of the sound
// archives "snd0.bag" .. "snd9.bag" in the data folder, chosen by the id's first character.
//
// Every load opens the archive, reads the member whole and closes both again; no archive stays
// open between loads. Loads are serialised: the sound archive is used by one load at a time,
// from whichever thread plays a clip.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class BagArchive;

// The archive that holds `member` ("9000.wav" -> "snd9.bag"): digits 0, 2, 3, 4, 5, 7, 8
// and 9 name their own archive; '1', '6' and every other character give "snd1.bag". A member
// starting with '1' also writes "Warning: found a 1000 range sound id: <member>" to the
// debugger output.
std::string SoundArchiveFor(const char* member);

// Reads the whole member `member` of the sound archive `archive` in the data folder into
// `bytes` (10 stream slots, tag 0); false when the archive or the member cannot be opened or
// read.
bool ReadSoundMember(const char* archive, const char* member, std::vector<BYTE>& bytes);

namespace media {
// The archive object that clip loads open and close: the application's (not owned), or with
// null one of the engine's own.
void SetSoundArchive(BagArchive* archive);
}  // namespace media
