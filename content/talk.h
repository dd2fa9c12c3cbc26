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
#include "core/board.h"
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
inline constexpr QueenLine kQueenLines[] = {
    {5893, "5893"},
    // The great games: the queen's introduction and closing words of each game.
    {3855, "3855"},
    {3856, "3856"},
    {3966, "3966"},
    {4429, "4429"},
    {4430, "4430"},
    {4431, "4431"},
    {4509, "4509"},
    {4781, "4781"},
    {4782, "4782"},
    {4830, "4830"},
    {4831, "4831"},
    {4832, "4832"},
    {4833, "4833"},
    {4868, "4868"},
    {4869, "4869"},
    {4870, "4870"},
    {4871, "4871"},
    {4933, "4933"},
    {5043, "5043"},
    {5044, "5044"},
    {5046, "5046"},
    {5136, "5136"},
    {5137, "5137"},
    {5138, "5138"},
    {5218, "5218"},
};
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

// The choosers' pictures. "great2.bag": "ggtitle.bmp" (640 x 480), the game buttons
// "great_1.bmp".."great_7.bmp" (two cells of 160 x 52, released above), the game pictures
// "game_1.bmp".."game_7.bmp" (296 x 340: the caption over the game's final position) and the
// push buttons "view.bmp" and "exit.bmp" (two cells of 72 x 36). "review.bag": "revmain.bmp"
// (640 x 480, framing the list at (170, 43)-(470, 293)).
Picture DrawGreatGamesTitle();
Picture DrawGameButton(int game);
Picture DrawGamePicture(const std::string& caption, const Board& finalBoard);
Picture DrawPushButton(const std::string& label);
Picture DrawReviewTitle();

void AddTalkJobs(Generator& generator);

}  // namespace content
