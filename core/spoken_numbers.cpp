/*
 * Breaks a number into clip ids, largest part first, and plays them one after another on one
 * channel. The part lookups and SayNumber go through Spoken, which applies the upper limit, while
 * the ending lookups use Split directly. The only state kept between calls is the flag for the
 * last filler clip.
 */
#include "core/spoken_numbers.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/chess_app.h"
#include "core/user_settings.h"

namespace {

constexpr WORD kFiller = 2354;
constexpr int kSpeechChannel = 5;
constexpr WORD kLastSpoken = 6999;

std::atomic<bool> lastWasFiller{false};

struct NumberParts {
    UINT thousands = 0, hundreds = 0, tens = 0, units = 0;
    UINT secondThousands = 0;  // 3130 after 3131, from 5000 up (only SayNumber says it)
    WORD remainder = 0;        // below 100, after the thousands and hundreds
};

// For 2345 the 2000 gives 3130 and leaves 345, the hundreds give 3113 and leave 45, the tens give
// 3105 and leave 5, and the units give 3088.
NumberParts Split(WORD number) {
    NumberParts p;
    unsigned n = number;
    if (n / 3000 > 0) {
        p.thousands = 3131;
        n -= 3000;
    }
    // What is left after a 3000 can still hold a 2000: 5000 fills both fields, but 4500 leaves
    // 1500, which is spoken as fifteen hundreds (3125).
    if (n / 2000 > 0) {
        (p.thousands ? p.secondThousands : p.thousands) = 3130;
        n -= 2000;
    }
    const unsigned h = n / 100;
    if (h != 0)
        p.hundreds = 3110 + h;
    n -= 100 * h;
    p.remainder = WORD(n);
    // t is 0 for ten to nineteen and -1 below ten, so those stay whole for the units: 17 gives
    // 3100.
    const int t = int(n / 10) - 1;
    if (t > 0) {
        p.tens = 3102 + t;
        n -= 10 * (t + 1);
    }
    if (n != 0)
        p.units = 3083 + n;
    return p;
}

NumberParts Spoken(WORD number) {
    return number <= kLastSpoken ? Split(number) : NumberParts{};
}

}  // namespace

UINT ThousandsClip(WORD number) {
    return Spoken(number).thousands;
}

UINT HundredsClip(WORD number) {
    return Spoken(number).hundreds;
}

UINT TensClip(WORD number) {
    return Spoken(number).tens;
}

UINT UnitsClip(WORD number) {
    return Spoken(number).units;
}

// The table's order fixes the ids: 41 stands at index 3 and gives 7035.
UINT OneEndingClip(WORD number) {
    static constexpr WORD kEndings[] = {1, 21, 31, 41, 51, 61, 81};
    const WORD r = Split(number).remainder;
    for (UINT i = 0; i < std::size(kEndings); ++i)
        if (r == kEndings[i])
            return 7032 + i;
    return 0;
}

UINT CompoundEndingClip(WORD number) {
    const WORD r = Split(number).remainder;
    switch (r) {
        case 21:
            return 7000;
        case 22:
            return 7001;
        case 31:
            return 7003;
        case 41:
            return 7004;
        case 51:
            return 7005;
        case 70:
            return 7119;
        case 71:
            return 7118;
        case 94:
            return 7117;
        default:
            break;
    }
    if (r >= 72 && r <= 79)
        return 7109 + (r - 72);
    if (r >= 91 && r <= 93)
        return 7101 + (r - 91);
    if (r >= 95 && r <= 99)
        return 7104 + (r - 95);
    return 0;
}

UINT TwentiesEndingClip(WORD number) {
    const WORD r = Split(number).remainder;
    return r == 21 ? 7000 : r == 22 ? 7001 : 0;
}

void SayClipNumber(WORD clip) {
    CChessApp& app = TheApp();
    if (!app.m_settings[core::kSetSpeech])
        return;
    if (clip == kFiller) {
        // The exchange sets the flag and reads its old value in one step, so two threads cannot
        // both see it clear.
        if (lastWasFiller.exchange(true))
            return;
    } else {
        lastWasFiller = false;
    }
    char name[8];
    std::snprintf(name, sizeof name, "%d", clip);
    // Waiting before each clip lets the parts of a number follow one another without overlapping.
    while (app.IsChannelPlaying(kSpeechChannel))
        std::this_thread::yield();
    app.PlayClip(kSpeechChannel, name, 0, 0);
}

// Parts with id 0 are skipped, so the number 0 is silent, as is one past the limit.
void SayNumber(WORD number) {
    const NumberParts p = Spoken(number);
    for (UINT clip : {p.thousands, p.secondThousands, p.hundreds, p.tens, p.units})
        if (clip)
            SayClipNumber(WORD(clip));
}

void ResetSpokenNumbers() {
    lastWasFiller = false;
}
