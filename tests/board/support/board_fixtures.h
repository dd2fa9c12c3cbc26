// Shared pieces of the board tests: an application object whose install and data folders are
// a temporary tree (or the staged data), a sound service that records what the board asks of
// the channels, and a flat geometry laid out without a board picture.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/sound_service.h"

namespace board_test {

// What the channels were asked: ("play", 1), ("stop", 1), ...
class RecordingSound : public SoundService {
  public:
    std::vector<std::pair<std::string, int>> calls;

    void ResetSoundState() override {}
    BOOL StartSound(HWND) override { return TRUE; }
    void StopSound() override {}
    BOOL LoadClip(int, const char*) override { return TRUE; }
    BOOL PreloadClips() override { return TRUE; }
    BOOL RestoreChannels() override { return TRUE; }
    void ReleaseChannel(int) override {}
    void PlayClip(int channel, const char*, LONG, DWORD) override {
        calls.emplace_back("clip", channel);
    }
    void PlayChannel(int channel, LONG, DWORD, BOOL) override {
        calls.emplace_back("play", channel);
    }
    void ReplayChannel(int) override {}
    void StopChannel(int channel) override { calls.emplace_back("stop", channel); }
    void PauseChannel(int) override {}
    void FadeChannel(int, LONG) override {}
    bool IsChannelPlaying(int) const override { return false; }
    bool IsSoundChannelEnabled(int) const override { return true; }
};

// The application with its install folder at <tree>/install/ and its data folder at `data`
// (default <tree>/data/); both end with a separator as the program's folders do.
class BoardApp {
  public:
    explicit BoardApp(const std::string& data = "");
    ~BoardApp();

    std::string InstallPath(const std::string& name) const { return install + name; }

    testing_support::TempTree tree;
    CChessApp app;
    RecordingSound* sound;  // owned by the application
    std::string install;
    std::string data;
};

// A flat geometry whose layout is made from a data file name, without loading a picture.
class LaidOutGeometry : public BoardGeometry {
  public:
    void Lay(const char* dataFile, BOOL flipped) {
        Init(nullptr, flipped);
        SetDataFile(dataFile);
        ComputeLayout();
    }
    void SetFlipped(BOOL flipped) { m_flipped = flipped; }
    const std::int32_t* OffsetTable(int i) const { return m_pOffsetTables[i]; }
    void UseSetPath(const std::string& path) {
        std::snprintf(m_setPath, sizeof m_setPath, "%s", path.c_str());
    }
};

// The flat geometry of the 36-pixel squares of `view`, laid out without a board picture.
class FlatGeometry : public BoardGeometry {
  public:
    void Lay(CChessBdView* view) {
        Init(view, FALSE);
        SetDataFile("37.dat");
        ComputeLayout();
    }
};

// A piece code on a square ("e", '2').
struct Piece {
    char file, rank;
    int code;
};

// Makes the line's root hold `pieces` and gives `view` 32 piece sprites on `geometry`: those
// pieces on their squares, the rest waiting off the board. Earlier sprites are removed first.
void StartFrom(CChessBdView& view, BoardGeometry& geometry, std::initializer_list<Piece> pieces);

// The staged data tree (KESTRIX_STAGE), or "" when it has not been made.
std::string StageFolder();

// Answers every message box with OK and counts them, for the life of the object.
class BoxCounter {
  public:
    BoxCounter();
    ~BoxCounter();
    int count = 0;
};

}  // namespace board_test
