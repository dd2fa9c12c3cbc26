// The talking host's data: the queen's mouth pictures and crown ("queen.bag"), the intro's
// pictures ("intro.bag"), the credits picture ("CREDITS.bag"), the intro
// movie ("intro.avi", drawn here, encoded by ffmpeg) and the lip-sync records of the queen's
// lines ("sync.bag" in the install folder), each made from the line's own clip.
//
// Every picture is 8-bit on the screens' shared palette (screens.h) with the key at its
// top-left pixel. The queen's 73 mouth cells (112 x 187, one column) open from row 0 (closed,
// the rest row) to row 72 (widest); a record maps the clip's loudness in each 1/60 s to a row.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/generator.h"
#include "content/sets2d.h"
#include "media/lip_sync.h"

namespace content {

constexpr int kQueenRows = 73;
constexpr int kQueenCellWidth = 112;
constexpr int kQueenCellHeight = 187;

// The queen's lines that get a lip-sync record: speech id and the clip it says.
struct QueenLine {
    int speech;
    const char* clip;
};
inline constexpr QueenLine kQueenLines[] = {{5893, "5893"}};
// Every line of the queen's with a lip-sync record: kQueenLines, then the King's scenes' lines
// and numbers (SceneLipSyncIds) not among them.
struct QueenLipSync {
    int speech;
    std::string clip;
};
std::vector<QueenLipSync> QueenLipSyncLines();

// Writes an archive of 8-bit pictures.
bool WritePictureBag(const std::string& path,
                     const std::vector<std::pair<std::string, Picture>>& members,
                     std::string* error);

// The record of a clip from its 16-bit mono samples at `rate`: one loudness a tick mapped to
// nine mouth openings (rows 0, 9, ... 72), equal neighbours merged, rest row 0.
lipsync::Record LipSyncFromSamples(int clip, const std::vector<std::int16_t>& samples, int rate);
// The samples of a RIFF/WAVE image of 16-bit mono PCM; false when it is not one.
bool ReadWaveSamples(const std::string& wave, std::vector<std::int16_t>* samples, int* rate);

Picture DrawQueen();
Picture DrawCrown();
// "movdrop.bmp", "movgone2.bmp", "bordmax.bmp" (640 x 480), "CREDITS.bmp" (500 x 920).
Picture DrawIntroPicture(const std::string& member);
Picture DrawCredits();

void AddTalkJobs(Generator& generator);

}  // namespace content
