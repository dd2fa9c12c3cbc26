// The King's cut-scenes' data: "king.bag" (every frame of the four scenes, the black and board
// backgrounds, "king9.bmp" and "qpal.bmp"), "kinginfo.bag" (the King arriving and leaving) and
// the speech ids whose lip-sync records the scenes need.
//
// Two kinds of picture. Plain frames ("bordmax.bmp", "bordmin.bmp", "iblack.bmp" and the
// splashes) are drawn on the scene palette, which "qpal.bmp" carries: a 6 x 6 x 6 cube and a
// grey ramp in entries 10..244, so they show right under that palette. Fade frames morph one
// drawing into another through palette animation: both drawings use only the 15 colours that
// open "king9.bmp"'s colour table, and each pixel is 10 + 15 x (colour in drawing 1) + (colour
// in drawing 2), so entries 10..234 set to drawing 1's colours show drawing 1, set to drawing
// 2's show drawing 2, and every blend between shows a picture. A fade frame's own colour table
// shows drawing 1.
//
// The frames of a fade follow one another at the top or the bottom of the morph, so
// consecutive frames share a drawing: a rising frame's second drawing is the next frame's
// second, and a falling frame's first is the next frame's first (FadeFrame lists them).
#pragma once

#include <QImage>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "content/generator.h"
#include "content/sets2d.h"

namespace content {

constexpr int kFadeColours = 15;
constexpr int kFadeFirstEntry = 10;                                                // 10
constexpr int kFadeLastEntry = kFadeFirstEntry + kFadeColours * kFadeColours - 1;  // 234
constexpr int kScenePaletteFirst = 10;
constexpr int kScenePaletteLast = 244;

// The fade drawings' colours, "king9.bmp"'s first 15 entries (0x00RRGGBB).
std::array<DWORD, kFadeColours> FadeColours();
// The scene palette ("qpal.bmp"'s colour table).
std::array<DWORD, 256> ScenePalette();
// A drawing on the scene palette: each pixel the nearest of entries 10..244.
Picture ToScenePicture(const QImage& image);

// A fade frame of "king.bag": its member name and its two drawings (indices into the scene's
// key drawings; the same index is the same drawing).
struct FadeFrame {
    const char* name;
    int first;
    int second;
};
const std::vector<FadeFrame>& FadeFrames();
// A fade frame's picture from its two drawings.
Picture DrawFadeFrame(const FadeFrame& frame);
// Key drawing `key` as colour indices 0..14, 640 x 480.
std::vector<BYTE> DrawKeyDrawing(int key);

// Every member of "king.bag" and of "kinginfo.bag", with its picture.
std::vector<std::pair<std::string, Picture>> KingBagMembers();
std::vector<std::pair<std::string, Picture>> KingInfoMembers();

// The speech ids with lip-sync records for the scenes: the queen's lines and the numbers'
// parts (each record says the clip of its own id).
std::vector<int> SceneLipSyncIds();

void AddSceneJobs(Generator& generator);

}  // namespace content
