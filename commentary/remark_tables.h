// The position remarks' clip tables, as constant data: the remark procedures speak from them,
// and the data generator walks them to write every joined remark for reading. Each band of the
// first three procedures is a BandRule; AssessBetterLine's bands are lists spoken in order.
// Clip lists are (id, weight) pairs for WeightedPick; id 0 says nothing.
#pragma once

#include <cstdint>

#include "core/weighted_pick.h"
#include "resources/string_ids.h"

namespace remarks {

struct List {
    const WeightedEntry* entries = nullptr;
    int count = 0;
};
// A band: a first list (spoken when picked); the list that the rule expands (the first, or
// a second list that follows a picked first clip); a fixed clip before that second list;
// the expansions (5799-5802: a side word and a degree; one clip: a list of its own); an
// extra list after any picked first clip; what to say when the first list picked nothing
// (clips naming the user's colour, each with a text); a text after a picked first clip;
// and a clip that ends the remark silently.
struct BandRule {
    List first;
    List then;
    std::uint16_t before = 0;
    std::uint16_t side = 0;  // 5804 the user stands better, 5805 the computer
    List degree;
    std::uint16_t listClip = 0;  // 5791 or 5787
    List list;
    List extra;
    List noneWhite, noneBlack;  // the computer plays White / Black
    unsigned textWhite = 0, textBlack = 0;
    unsigned textOnPick = 0;
    std::uint16_t endClip = 0;
};

struct BetterLineRule {
    List steps[3];
    List degree;  // after a picked 5907 or 5806
};

constexpr std::uint32_t kCodeNotBrief = 204;
constexpr std::uint32_t kCodeThorough = 205;
constexpr std::uint32_t kCodeText = 97;
constexpr std::uint32_t kCodeBoardBefore = 213;
constexpr std::uint32_t kCodeBoardAfter = 216;
inline constexpr std::uint16_t kUserBetter = 5804, kComputerBetter = 5805;

// The band tables name only the fields a band uses; the rest keep their defaults (GCC warns
// about designated initializers that leave fields out).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

template <std::size_t N>
constexpr List L(const WeightedEntry (&e)[N]) {
    return List{e, int(N)};
}

// ---- Degree words: D1 decisive ... D4 slight --------------------------------------------------
inline constexpr WeightedEntry D1[] = {{5808, 50}, {5812, 50}};
inline constexpr WeightedEntry D2a[] = {{5809, 33}, {5810, 33}, {5811, 34}};
inline constexpr WeightedEntry D2b[] = {{5809, 34}, {5810, 33}, {5811, 33}};
inline constexpr WeightedEntry D2c[] = {{5809, 33}, {5810, 34}, {5811, 33}};
inline constexpr WeightedEntry D3[] = {{5813, 20}, {5814, 20}, {5817, 20}, {5818, 20}, {5819, 20}};
inline constexpr WeightedEntry D4[] = {{5815, 50}, {5816, 50}};

// ---- Lists shared by several bands ------------------------------------------------------------
inline constexpr WeightedEntry kSlightly[] = {{5823, 100}};
inline constexpr WeightedEntry kSomewhat[] = {{5824, 50}, {5825, 50}};
inline constexpr WeightedEntry kTroubleD3a[] = {{5793, 33}, {5795, 34}, {5797, 33}};
inline constexpr WeightedEntry kTroubleD3b[] = {{5793, 34}, {5795, 33}, {5797, 33}};
inline constexpr WeightedEntry kTroubleD2[] = {{5792, 25}, {5794, 25}, {5796, 25}, {5798, 25}};
inline constexpr WeightedEntry kEqual[] = {{3337, 10}, {5832, 10}, {5833, 10}, {0, 70}};
inline constexpr WeightedEntry kSideOrList[] = {
    {5791, 20}, {5799, 20}, {5800, 20}, {5801, 20}, {5802, 20}};

// ---- The general remark on a user move (s, the user's side) ------------------------------------
inline constexpr WeightedEntry kLook[] = {{5849, 3}, {5850, 3}, {0, 94}};
inline constexpr WeightedEntry kLookEnd[] = {{5477, 60}, {4773, 39}, {4655, 1}, {0, 0}};
inline constexpr WeightedEntry g0[] = {{3771, 2}, {5899, 2}, {5462, 2}, {4968, 2}, {5839, 2},
                                       {5799, 1}, {5800, 1}, {5801, 1}, {5802, 1}, {0, 86}};
inline constexpr WeightedEntry g0w[] = {{3335, 10}, {3021, 10}, {0, 80}};
inline constexpr WeightedEntry g0b[] = {{4031, 7}, {4030, 7}, {3336, 7}, {0, 79}};
inline constexpr WeightedEntry g1[] = {{5838, 15}, {5799, 3}, {5800, 3},
                                       {5801, 3},  {5802, 3}, {0, 73}};
inline constexpr WeightedEntry g1w[] = {{3338, 15}, {3319, 15}, {0, 70}};
inline constexpr WeightedEntry g1b[] = {{3339, 15}, {3391, 15}, {0, 70}};
inline constexpr WeightedEntry g2[] = {{5836, 16}, {5799, 4}, {5800, 4}, {5801, 4},
                                       {5802, 4},  {5791, 6}, {0, 62}};
inline constexpr WeightedEntry g3[] = {{5834, 12}, {5835, 12}, {5799, 2}, {5800, 2},
                                       {5801, 2},  {5802, 2},  {5791, 7}, {0, 61}};
inline constexpr WeightedEntry g4[] = {{3337, 5}, {5832, 5}, {5833, 5}, {0, 85}};
inline constexpr WeightedEntry g5[] = {{5799, 5}, {5800, 5}, {5801, 5}, {5802, 5}, {0, 80}};
inline constexpr WeightedEntry gLow[] = {{5790, 8}, {5785, 8}, {5786, 8}, {0, 76}};
inline constexpr WeightedEntry g8then[] = {{5799, 25}, {5800, 25}, {5801, 25}, {5802, 25}};

inline constexpr BandRule kGeneral[9] = {
    {.first = L(g0),
     .side = kUserBetter,
     .degree = L(D1),
     .noneWhite = L(g0w),
     .noneBlack = L(g0b),
     .textWhite = kTextBlackWinning,
     .textBlack = kTextWhiteWinning},
    {.first = L(g1),
     .side = kUserBetter,
     .degree = L(D2a),
     .noneWhite = L(g1w),
     .noneBlack = L(g1b),
     .textWhite = kTextBlackClearlyBetter,
     .textBlack = kTextWhiteClearlyBetter},
    {.first = L(g2), .side = kUserBetter, .degree = L(D3), .listClip = 5791, .list = L(kSomewhat)},
    {.first = L(g3), .side = kUserBetter, .degree = L(D4), .listClip = 5791, .list = L(kSlightly)},
    {.first = L(g4), .textOnPick = kTextAboutEqual},
    {.first = L(g5), .side = kComputerBetter, .degree = L(D4)},
    {.first = L(gLow),
     .then = L(kSideOrList),
     .side = kComputerBetter,
     .degree = L(D3),
     .listClip = 5791,
     .list = L(kTroubleD3a)},
    {.first = L(gLow),
     .then = L(kSideOrList),
     .side = kComputerBetter,
     .degree = L(D2c),
     .listClip = 5791,
     .list = L(kTroubleD2)},
    {.first = L(gLow), .then = L(g8then), .side = kComputerBetter, .degree = L(D1)},
};

// ---- After the user's best move (b, the user's side) -------------------------------------------
inline constexpr WeightedEntry u0[] = {{3771, 3}, {4159, 1}, {4101, 1}, {4160, 1}, {5900, 3},
                                       {5899, 3}, {5462, 1}, {4968, 3}, {5839, 3}, {5799, 1},
                                       {5800, 1}, {5801, 1}, {5802, 1}, {0, 77}};
inline constexpr WeightedEntry u0extra[] = {{5335, 5}, {5452, 5},  {5669, 2}, {2996, 5},
                                            {3490, 5}, {5837, 20}, {0, 58}};
inline constexpr WeightedEntry u0w[] = {{3335, 3}, {3021, 3}, {0, 94}};
inline constexpr WeightedEntry u0b[] = {{4031, 2}, {4030, 2}, {3336, 2}, {0, 94}};
inline constexpr WeightedEntry u1[] = {{5838, 10}, {5799, 4}, {5800, 4},
                                       {5801, 4},  {5802, 4}, {0, 74}};
inline constexpr WeightedEntry u1w[] = {{3338, 5}, {3319, 5}, {0, 90}};
inline constexpr WeightedEntry u1b[] = {{3339, 5}, {3391, 5}, {0, 90}};
inline constexpr WeightedEntry u2[] = {{5836, 15}, {5799, 4},  {5800, 4}, {5801, 4},
                                       {5802, 4},  {5791, 10}, {0, 59}};
inline constexpr WeightedEntry u3[] = {{5834, 12}, {5835, 12}, {5799, 3}, {5800, 3},
                                       {5801, 3},  {5802, 3},  {5791, 8}, {0, 56}};
inline constexpr WeightedEntry u5[] = {{2957, 30}, {0, 70}};
inline constexpr WeightedEntry u5then[] = {{5829, 25}, {5799, 5}, {5800, 5},
                                           {5801, 5},  {5802, 5}, {0, 55}};
inline constexpr WeightedEntry uLow[] = {{5790, 10}, {5785, 10}, {5786, 10}, {0, 70}};
inline constexpr WeightedEntry u7then[] = {{5831, 40}, {5791, 20}, {5799, 10},
                                           {5800, 10}, {5801, 10}, {5802, 10}};
inline constexpr WeightedEntry u8[] = {{5790, 5}, {5785, 5}, {5786, 5}, {0, 85}};
inline constexpr WeightedEntry u8then[] = {
    {5830, 60}, {5799, 10}, {5800, 10}, {5801, 10}, {5802, 10}};

inline constexpr BandRule kUserBest[9] = {
    {.first = L(u0),
     .side = kUserBetter,
     .degree = L(D1),
     .extra = L(u0extra),
     .noneWhite = L(u0w),
     .noneBlack = L(u0b)},
    {.first = L(u1),
     .side = kUserBetter,
     .degree = L(D2b),
     .noneWhite = L(u1w),
     .noneBlack = L(u1b)},
    {.first = L(u2), .side = kUserBetter, .degree = L(D3), .listClip = 5791, .list = L(kSomewhat)},
    {.first = L(u3), .side = kUserBetter, .degree = L(D4), .listClip = 5791, .list = L(kSlightly)},
    {.first = L(kEqual)},
    {.first = L(u5), .then = L(u5then), .side = kComputerBetter, .degree = L(D4)},
    {.first = L(uLow),
     .then = L(kSideOrList),
     .side = kComputerBetter,
     .degree = L(D3),
     .listClip = 5791,
     .list = L(kTroubleD3b)},
    {.first = L(uLow),
     .then = L(u7then),
     .side = kComputerBetter,
     .degree = L(D2a),
     .listClip = 5791,
     .list = L(kTroubleD2)},
    {.first = L(u8), .then = L(u8then), .side = kComputerBetter, .degree = L(D1)},
};

// ---- After the computer's best move (b, the computer's side) -----------------------------------
inline constexpr WeightedEntry c0then[] = {
    {5787, 20}, {5799, 20}, {5800, 20}, {5801, 20}, {5802, 20}};
inline constexpr WeightedEntry cFinish[] = {{5788, 50}, {5789, 50}};
inline constexpr WeightedEntry c3[] = {{5820, 20}, {5799, 5}, {5800, 5},
                                       {5801, 5},  {5802, 5}, {0, 60}};
inline constexpr WeightedEntry cMiss[] = {{5821, 25}, {5826, 25}, {2957, 25}, {0, 25}};
inline constexpr WeightedEntry c5then[] = {{5822, 20}, {5834, 20}, {5835, 20}, {5799, 5},
                                           {5800, 5},  {5801, 5},  {5802, 5},  {5791, 20}};
inline constexpr WeightedEntry c6then[] = {{5836, 40}, {5799, 10}, {5800, 10},
                                           {5801, 10}, {5802, 10}, {5791, 20}};
inline constexpr WeightedEntry c7then[] = {{5828, 30}, {5799, 10}, {5838, 30},
                                           {5800, 10}, {5801, 10}, {5802, 10}};
inline constexpr WeightedEntry c8[] = {{5821, 23}, {5826, 23}, {2957, 23}, {4050, 6}, {0, 25}};
inline constexpr WeightedEntry c8then[] = {
    {3771, 15}, {4159, 5},  {4101, 5}, {4160, 5}, {5900, 5}, {5899, 5}, {5462, 10},
    {4968, 10}, {5839, 20}, {5799, 5}, {5800, 5}, {5801, 5}, {5802, 5}, {0, 0}};

inline constexpr BandRule kComputerBest[9] = {
    {.first = L(uLow),
     .then = L(c0then),
     .side = kComputerBetter,
     .degree = L(D1),
     .listClip = 5787,
     .list = L(cFinish)},
    {.first = L(uLow),
     .then = L(kSideOrList),
     .side = kComputerBetter,
     .degree = L(D2b),
     .listClip = 5791,
     .list = L(kTroubleD2)},
    {.first = L(uLow),
     .then = L(kSideOrList),
     .side = kComputerBetter,
     .degree = L(D3),
     .listClip = 5791,
     .list = L(kTroubleD3b)},
    {.first = L(c3), .side = kComputerBetter, .degree = L(D4)},
    {.first = L(kEqual)},
    {.first = L(cMiss),
     .then = L(c5then),
     .side = kUserBetter,
     .degree = L(D4),
     .listClip = 5791,
     .list = L(kSlightly)},
    {.first = L(cMiss),
     .then = L(c6then),
     .side = kUserBetter,
     .degree = L(D3),
     .listClip = 5791,
     .list = L(kSomewhat)},
    {.first = L(cMiss), .then = L(c7then), .before = 5827, .side = kUserBetter, .degree = L(D2a)},
    {.first = L(c8), .then = L(c8then), .side = kUserBetter, .degree = L(D1), .endClip = 4050},
};

// ---- The engine's better line (b, the user's side): lists spoken in order ---------------------
inline constexpr WeightedEntry aLead[] = {{5790, 33}, {5785, 33}, {5786, 34}};
inline constexpr WeightedEntry aLead2[] = {{5790, 34}, {5785, 33}, {5786, 33}};
inline constexpr WeightedEntry aMaybe[] = {{5803, 40}, {0, 60}};
inline constexpr WeightedEntry aMostly[] = {{5803, 80}, {0, 20}};
inline constexpr WeightedEntry a0[] = {{5840, 34}, {5841, 33}, {5907, 33}};
inline constexpr WeightedEntry a1[] = {{5907, 100}};
inline constexpr WeightedEntry a2[] = {{5843, 50}, {5907, 50}};
inline constexpr WeightedEntry a3[] = {{5829, 25}, {5844, 37}, {5907, 38}};
inline constexpr WeightedEntry a4[] = {{5906, 75}, {5902, 25}};
inline constexpr WeightedEntry a5[] = {{5845, 50}, {5806, 50}};
inline constexpr WeightedEntry a6[] = {{5846, 50}, {5806, 50}};
inline constexpr WeightedEntry a7[] = {{5847, 50}, {5806, 50}};
inline constexpr WeightedEntry a8[] = {{5848, 50}, {5806, 50}};

inline constexpr BetterLineRule kBetterLine[9] = {
    {{L(aLead), L(aMaybe), L(a0)}, L(D1)},
    {{L(aLead), L(aMaybe), L(a1)}, L(D2b)},
    {{L(aLead2), L(aMaybe), L(a2)}, L(D3)},
    {{L(aMostly), L(a3)}, L(D4)},
    {{L(a4)}, {}},
    {{L(aMaybe), L(a5)}, L(D4)},
    {{L(aMaybe), L(a6)}, L(D3)},
    {{L(aMaybe), L(a7)}, L(D2a)},
    {{L(aMaybe), L(a8)}, L(D1)},
};

#pragma GCC diagnostic pop

}  // namespace remarks
