// The commentary's clip lists and phrase tables: every spoken clip is picked by weight
// (WeightedPick) from one of these, id 0 meaning that nothing is said; every comment text by
// WeightedPick32 over the indexes of a phrase table.
#pragma once

#include <cstdint>
#include <vector>

#include "core/weighted_pick.h"

struct ClipList {
    const WeightedEntry* entries = nullptr;
    int count = 0;
    std::uint16_t Pick() const { return count ? WeightedPick(count, entries) : 0; }
    bool Contains(std::uint16_t id) const;
};

struct PhraseTable {
    const char* const* texts = nullptr;
    const WeightedEntry32* weights = nullptr;  // indexes into `texts`
    int count = 0;
    const char* Pick() const { return texts[WeightedPick32(count, weights)]; }
};

// ---- Announcements and the book phase ----
namespace clips {
extern const ClipList kFirstPlyLeadIn, kLeadInChoice, kLeadInShared, kLeadInOdd, kLeadInEven;
extern const ClipList kAnnounceChoice, kAnnounceShared, kAnnounceOdd, kAnnounceEven;
constexpr std::uint16_t kLongCastleOdd = 4259, kLongCastleEven = 4256;
constexpr std::uint16_t kShortCastleOdd = 4258, kShortCastleEven = 4255;
constexpr std::uint16_t kMateMark = 2881, kCheckMark = 5903;
constexpr std::uint16_t kSayLongCastle = 5472, kSayShortCastle = 5898;

// ---- Game ends ----
extern const ClipList kUserMates, kResignOdd, kResignEven, kTimeLossChoice;
constexpr std::uint16_t kTimeLossOdd = 5303, kTimeLossEven = 5299;
constexpr std::uint16_t kTimeLossUser = 5304, kTimeLossComputer = 5308;
extern const ClipList kEnd100, kEndDraw, kEndFifty, kEndStalemate, kEndInsufficient;
constexpr std::uint16_t kStalemateFirst = 5284;

// ---- The user's verdicts ----
// One member of the four mistake verdicts.
struct Verdict {
    ClipList opener;  // O
    int k;            // the roll k from 1 to 10 at or above which the lead-in branch is taken
    ClipList leadIn;  // L (none for the small mistake)
    ClipList after;   // A
    ClipList skip;    // S: openers after which the middle clip is left out
    ClipList middle;  // M
    // Small mistake: spoken before M when M is one of `beforeWhen`. Others: spoken after M when
    // M is 5222.
    ClipList beforeWhen, beforeMiddle;
    ClipList afterMiddle;
    ClipList x1, x2, z;
    const PhraseTable* verdictText;
    const PhraseTable* betterText;
    bool small, blunder;
};
extern const Verdict kSmallMistake, kMistake, kBigMistake, kBlunder;
// The small mistake's X1 gives 0: the computer's colour picks a clip that selects the follow-up.
extern const ClipList kSmallX1White, kSmallX1Black;
extern const ClipList kFollowUpA, kFollowUpB;  // 3139/4605 and 4621/4620
extern const ClipList kFollowX1A, kFollowX1B;  // the sets that select them
extern const ClipList kBlunderSting;           // step 6 of the blunder
extern const ClipList kOnlyMove, kBestMove;

// ---- The computer's verdicts ----
extern const ClipList kOppMistakeOpener, kOppMistakeMiddle, kOppBlunderOpener, kOppBlunderMiddle;
constexpr std::uint16_t kOppBlunderWhite = 3295, kOppBlunderBlack = 3294;
extern const ClipList kOppBlunderFollowA, kOppBlunderFollowB;  // 4622/4620 and 4606/4605
extern const ClipList kOppOnlyMove, kOppOnlyMoveBlack, kOppBestMove;

// ---- The better line ----
extern const ClipList kLineClosing, kPvReply, kPvReplyFlags, kConnector, kConnectorOdd,
    kConnectorEven, kConnectorAfterReply;
}  // namespace clips

namespace phrases {
extern const PhraseTable kSmallMistake, kSmallBetter, kMistake, kMistakeBetter, kBigMistake,
    kBigBetter, kBlunder, kBlunderBetter, kOnlyMove, kBestMove, kComputerBlunder;
}  // namespace phrases

// Every clip id the judge, the announcements and the game ends can speak, sorted, without 0.
std::vector<std::uint16_t> CommentaryClipIds();
