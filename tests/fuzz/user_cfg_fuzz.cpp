// "user.cfg" and "winpos.cfg" as stored (the settings' 92 bytes, then the window records):
// the clock set up from any settings keeps its counts and times sound while it runs. The rest
// of the input is a script of moves: each byte is the seconds the side to move thinks.
#include <cstddef>
#include <cstdint>

#include "core/chess_clock.h"
#include "core/user_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using core::UserSettings;
    UserSettings settings;
    const std::size_t cfg = std::min(size, UserSettings::kSettingsBytes);
    settings.ReadSettingsBytes(data, cfg);
    const std::size_t win = std::min(size - cfg, UserSettings::kWindowBytes);
    settings.ReadWindowBytes(data + cfg, win);
    fuzz::Check(settings.SettingsBytes().size() == UserSettings::kSettingsBytes, "record size");

    int64_t now = 1000;
    ChessClock clock;
    clock.SetTimeSource([&now] { return now; });
    clock.AttachSettings(&settings);
    clock.SetUpFromSettings();
    for (int side = 0; side < 2; ++side) {
        clock.MovesLeftInPeriod(side);
        for (int p = 1; p <= 3; ++p) {
            clock.GetPeriodMoves(p);
            clock.GetPeriodTime(p);
        }
    }
    clock.SideSwitch(1);  // White's time starts
    int mover = 0;
    for (std::size_t i = cfg + win; i < size; ++i) {
        for (int s = 0; s < data[i] % 8; ++s) {
            ++now;
            mover == 0 ? clock.TickWhite() : clock.TickBlack();
        }
        clock.SideSwitch(mover);
        clock.MovesLeftInPeriod(0);
        clock.MovesLeftInPeriod(1);
        mover ^= 1;
    }
    return 0;
}
