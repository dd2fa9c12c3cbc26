/*
 * Composes the cut-scene speeches as a flat list of steps, each an op and its argument.
 * ReadSceneFacts condenses the player's history and, on request, the current game into a
 * SceneFacts; a Build function then wraps the caller's script in a Speech, branches on those facts
 * and appends clips, some fixed and some drawn by weight. The builders append without clearing, so
 * a caller wanting a fresh speech calls Clear first. Each weighted pick uses up one roll, so the
 * order of picks matters to anyone who scripts the rolls.
 */
#include "commentary/scene_script.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "commentary/scene_clips.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player_history.h"
#include "core/spoken_numbers.h"
#include "core/weighted_pick.h"

// ---- The step list ------------------------------------------------------------------------------

void SceneScript::Clear() {
    // Old steps stay in the array but can't be reached, because At checks against the count.
    m_count = 0;
}

bool SceneScript::Store(int op, int arg) {
    // A full list refuses the step and keeps what it has. Speech ignores this result, so a speech
    // that is too long loses steps without any signal.
    if (m_count >= kMaxSteps)
        return false;
    m_steps[m_count++] = {op, arg};
    return true;
}

bool SceneScript::AddStepArg(int op, int arg) {
    // A number is never stored as a step of its own: it becomes up to four queen-says steps, in
    // the order thousands, hundreds, tens, units, and parts whose clip is 0 are left out.
    if (op != kSceneOpNumber)
        return Store(op, arg);
    UINT parts[4] = {};
    int count = 0;
    // The clip functions take a WORD, so a value outside 0 to 65535 would be cut to a different
    // number; it adds no steps instead, and the call still returns true.
    if (arg >= 0 && arg <= 0xFFFF) {
        const WORD number = WORD(arg);
        for (UINT clip :
             {ThousandsClip(number), HundredsClip(number), TensClip(number), UnitsClip(number)})
            if (clip != 0)
                parts[count++] = clip;
    }
    if (m_count + count > kMaxSteps)
        return false;  // all of the number or none of it
    for (int i = 0; i < count; ++i)
        Store(kSceneOpQueenSays, int(parts[i]));
    return true;
}

int SceneScript::Count() const {
    return m_count;
}

SceneStep SceneScript::At(int i) const {
    // Reading past either end gives op 0 with argument -1, so callers need no bounds check of
    // their own.
    if (i < 0 || i >= m_count)
        return {0, -1};
    return m_steps[i];
}

SceneScript& TheSceneScript() {
    static SceneScript script;
    return script;
}

// ---- What the builders read ---------------------------------------------------------------------

int SceneFacts::Result(int k) const {
    // k is the record's number in the whole history, while the vector starts at firstRecord: with
    // firstRecord 6, record 8 is results[2]. A record outside the copied range reads as 0, which
    // is also the value of a draw.
    const int i = k - firstRecord;
    return k >= 0 && k <= n && i >= 0 && i < int(results.size()) ? results[std::size_t(i)] : 0;
}

int SceneFacts::Moves(int k) const {
    const int i = k - firstRecord;
    return k >= 0 && k <= n && i >= 0 && i < int(moves.size()) ? moves[std::size_t(i)] : 0;
}

SceneFacts ReadSceneFacts(const PlayerHistory& history, bool withGame) {
    SceneFacts f;
    f.n = std::max(history.GetGameCount(), 0);
    f.wins = history.CountResults(1);
    f.draws = history.CountResults(0);
    f.losses = history.CountResults(-1);
    // The difference between the last two rating records, which needs a record before the first
    // game's; with no games there is no pair to compare and 1 stands in.
    f.change = f.n == 0 ? 1 : history.GetRating(f.n) - history.GetRating(f.n - 1);
    // The speech looks at most four games back (and at the first game when it is the only one).
    f.firstRecord = std::max(f.n - kSceneFactsRecordsBack, 0);
    for (int k = f.firstRecord; k <= f.n; ++k) {
        f.results.push_back(history.GetResult(k));
        f.moves.push_back(history.GetMoveCount(k));
    }
    // Without a game, the ending flags, move count, seconds and score keep their defaults.
    if (!withGame)
        return f;
    const MoveRecord* node = GetCurrentNode();
    f.flags = node ? node->GetFlags() & kSceneEndingMask : 0;
    f.userMovedLast = IsLastMoverHuman();
    // The line holds one node more than the plies played, so 42 nodes are 41 plies and m becomes
    // 20 full moves.
    const int plies = std::max(TheApp().m_trees.Line().line.Count() - 1, 0);
    f.m = plies / 2;
    const int t = GetAverageMoveSeconds(f.m);
    f.t = t == 0 ? 1 : t;
    const LastScore last = GetLastScore();
    // The score counts only if it belongs to the final position; one from an earlier ply, or from
    // a game without moves, becomes 0, which EndingCase reads as no known score.
    f.lastScore = last.ply == plies && plies > 0 ? last.score : 0.0f;
    return f;
}

// ---- Rolls --------------------------------------------------------------------------------------

SceneRolls::SceneRolls(std::vector<int> scripted)
    : m_scripted(true), m_rolls(std::move(scripted)) {}

int SceneRolls::Next() {
    if (!m_scripted)
        return RandomPercent();
    const int i = m_next++;
    // A scripted list that runs out goes on giving 0, so a short list still drives a whole speech.
    return i < int(m_rolls.size()) ? m_rolls[std::size_t(i)] : 0;
}

// ---- The builders -------------------------------------------------------------------------------

namespace {

using Table = std::initializer_list<WeightedEntry>;

// The queen's (Q) and the King's (K) lines, numbers (N) and picks, appended to one script.
class Speech {
  public:
    // Without rolls from the caller, the object's own unscripted ones are used, which draw at
    // random.
    Speech(SceneScript& out, SceneRolls* rolls) : m_out(out), m_rolls(rolls ? rolls : &m_own) {}
    Speech(const Speech&) = delete;  // m_rolls may point at m_own
    Speech& operator=(const Speech&) = delete;

    void Q(int clip) { m_out.AddStepArg(kSceneOpQueenSays, clip); }
    void K(int clip) { m_out.AddStepArg(kSceneOpKingSays, clip); }
    // Only the size is spoken; the direction of a rating change has to come from the clips around
    // it.
    void N(int value) { m_out.AddStepArg(kSceneOpNumber, std::abs(value)); }
    void Op(int op, int arg = -1) { m_out.AddStepArg(op, arg); }
    // One entry by weight; 0 means nothing is said.
    int Pick(Table table) {
        // The roll is taken even when the outcome is 0 and nothing gets said, so later picks see
        // the same rolls either way.
        return WeightedPickRoll(m_rolls->Next(), int(table.size()), std::data(table));
    }
    void QPick(Table table) {
        if (const int clip = Pick(table))
            Q(clip);
    }
    void KPick(Table table) {
        if (const int clip = Pick(table))
            K(clip);
    }

  private:
    SceneScript& m_out;
    SceneRolls m_own;
    SceneRolls* m_rolls;
};

int Code(const SceneFacts& f) {
    // One win and one draw give 110. The digits stay apart only while each count is below 10,
    // which holds for the two- and three-game speeches that switch on it.
    return 100 * f.wins + 10 * f.draws + f.losses;
}

// Speaks wins, draws and losses in that order, skipping zero counts and using a separate clip for
// a count of one. Clip 2507 goes only before the last group, and only if another came first: two
// wins and a loss give 2, 5295, 2507, 1, 5354.
void Tally(Speech& s, const SceneFacts& f) {
    const int w = f.wins, d = f.draws, l = f.losses;
    if (w > 0) {
        s.N(w);
        s.Q(w == 1 ? 5370 : 5295);
    }
    if (d > 0) {
        if (w > 0 && l == 0)
            s.Q(2507);
        s.N(d);
        s.Q(d == 1 ? 5292 : 5293);
    }
    if (l > 0) {
        if (w > 0 || d > 0)
            s.Q(2507);
        s.N(l);
        s.Q(l == 1 ? 5354 : 5781);
    }
}

void WelcomeAfterFirstGame(Speech& s, const SceneFacts& f) {
    s.Q(3015);
    s.Q(2889);
    switch (f.Result(1)) {
        case -1:
            s.Q(2969);
            s.N(f.change);
            s.Q(2910);
            s.Q(2980);
            break;
        case 0:
            s.Q(5389);
            // A draw can move the rating either way, so the clip before the number carries the
            // sign that N drops.
            s.Q(f.change < 0 ? 5782 : 5783);
            s.N(f.change);
            s.Q(5363);
            break;
        case 1:
            s.Q(2970);
            s.N(f.change);
            for (int clip : {2910, 2701, 2411, 2507, 2980})
                s.Q(clip);
            break;
        default:
            break;
    }
}

void WelcomeAfterTwoGames(Speech& s, const SceneFacts& f) {
    s.Q(3016);
    s.Q(2889);
    s.Q(5392);
    // The cases cover all six ways two games can end; the default serves counts that don't add up
    // to two.
    switch (Code(f)) {
        case 2:
            s.Q(5366);
            s.Q(2650);
            break;
        case 11:
            s.Q(5276);
            break;
        case 20:
            s.Q(5365);
            break;
        case 101:
            s.Q(5356);
            break;
        case 110:
            s.Q(5277);
            break;
        case 200:
            s.Q(5367);
            break;
        default:
            Tally(s, f);
            break;
    }
    s.Q(3028);
}

// The line after the opener p for each record of three games; 0 for none.
int ThreeGamesLine(int code) {
    switch (code) {
        case 3:
            return 2900;
        case 12:
            return 2864;
        case 21:
            return 2917;
        case 30:
            return 2914;
        case 102:
            return 2902;
        case 111:
            return 2904;
        case 120:
            return 2903;
        case 201:
            return 2919;
        case 210:
            return 2918;
        case 300:
            return 2915;
        default:
            return 0;
    }
}

void WelcomeAfterThreeGames(Speech& s, const SceneFacts& f) {
    s.Q(5344);
    s.N(3);
    s.Q(5350);
    // Picked before the line is looked up, so the roll is used even when the tally replaces both
    // clips.
    const int p = s.Pick({{3052, 50}, {5392, 50}});
    const int line = ThreeGamesLine(Code(f));
    if (line == 0) {
        Tally(s, f);
        return;
    }
    s.Q(p);
    s.Q(line);
    if (Code(f) == 210)
        s.Q(2925);
}

void WelcomeAfterMoreGames(Speech& s, const SceneFacts& f) {
    s.Q(5344);
    s.N(f.n);
    s.QPick({{5350, 66}, {5294, 34}});
    s.QPick({{3052, 50}, {5392, 50}});
    Tally(s, f);
    // The length of the latest game: 67 moves or more and 2 to 9 moves get a remark, while 0, 1
    // and 10 to 66 pass without one.
    const int mv = f.Moves(f.n);
    if (mv >= 67) {
        s.Q(3043);
    } else if (mv >= 2 && mv <= 9) {
        s.QPick({{3042, 34}, {3045, 33}, {3044, 33}});
        s.N(mv);
        s.Q(2898);
    }
    if (f.n % 2 == 0)
        s.QPick({{2979, 25}, {3028, 25}, {5322, 25}, {5321, 25}});
    else
        s.QPick({{2980, 50}, {3027, 50}});
}

// ---- Result -------------------------------------------------------------------------------------

constexpr int kFlagsResigned = 0x80;
constexpr int kFlagsMated = 0x10;

// Comments on quick play only after a loss by the user that lasted at least 10 full moves. The
// user lost by resigning after their own last move, or by being mated when the computer moved
// last.
void SpeedRemark(Speech& s, const SceneFacts& f) {
    const bool userLost = (f.flags == kFlagsResigned && f.userMovedLast) ||
                          (f.flags == kFlagsMated && !f.userMovedLast);
    if (!userLost || f.m <= 9)
        return;
    // In a first game, an average below 7 seconds gets this one remark, and the finer steps below
    // are skipped.
    if (f.n == 1 && f.t < 7) {
        s.Q(5328);
        return;
    }
    if (f.t <= 2)
        s.Q(5290);
    else if (f.t == 3)
        s.Q(2974);
    else if (f.t == 4)
        s.Q(5345);
    else if (f.t == 5)
        s.QPick({{5283, 50}, {0, 50}});
}

constexpr int kNoEnding = -1;

// Maps the ending to the case numbers of EndingSpeech. The masked flags must equal a single value,
// so a combination of endings falls to kNoEnding.
int EndingCase(const SceneFacts& f) {
    switch (f.flags) {
        case kFlagsResigned:
            if (!f.userMovedLast)
                return 3;
            // When the user resigns, the sign of the last score chooses the speech; a score of
            // exactly 0 gives nothing to go on.
            if (f.lastScore == 0)
                return kNoEnding;
            return f.lastScore < 0 ? 0 : 2;
        case kFlagsMated:
            if (f.userMovedLast)
                return 4;
            return f.losses == 1 ? 5 : 6;
        case 0x100:
            return 7;
        case 0x200:
            return 8;
        case 0x400:
            return 9;
        case 0x1000:
            return 10;
        case 0x800:
            return 11;
        case 0x2000:
            return 13;
        default:
            return kNoEnding;
    }
}

// The user mated the computer; returns the closing kind.
int UserMatedSpeech(Speech& s, const SceneFacts& f) {
    // Later tests override earlier ones: a mate in 3 moves passes both short-game tests and ends
    // as 5, and a second straight win outranks any length. The first win ever, tested last, beats
    // them all.
    int k = 6;
    if (f.m < 7)
        k = 4;
    if (f.m < 4)
        k = 5;
    if (f.m > 65)
        k = 3;
    // The previous game was won and the one before it was not, so with this win the streak is
    // exactly two.
    if (f.n > 1 && f.Result(f.n - 1) == 1 && f.Result(f.n - 2) != 1)
        k = 2;
    int closing = 2;
    if (f.wins == 1) {
        k = 1;
        closing = 1;
    }
    switch (k) {
        case 1:
            s.Q(2794);
            break;
        case 2:
            s.Q(5382);
            break;
        case 3:
            s.QPick({{3490, 20}, {5340, 20}, {5341, 20}, {4075, 20}, {3637, 20}});
            s.QPick({{5784, 25}, {5326, 25}, {5901, 25}, {5325, 25}});
            break;
        default:
            s.QPick({{2188, 9},
                     {2649, 7},
                     {2794, 7},
                     {2809, 7},
                     {4044, 7},
                     {4197, 7},
                     {4277, 7},
                     {5335, 7},
                     {3490, 9},
                     {5340, 9},
                     {5341, 7},
                     {4075, 7},
                     {3637, 7},
                     {3629, 3}});
            // Clip 5663 is listed twice, so its weights of 40 and 5 add up.
            s.QPick({{5663, 40}, {5310, 40}, {5663, 5}, {5695, 5}, {5697, 5}, {4296, 5}});
            break;
    }
    if (k == 1) {
        if (f.losses == 1 || f.losses == 2)
            s.Q(5574);
        s.Q(2729);
    } else if (k == 4) {
        s.Q(5349);
        // ClosingLine has no case for -2, so the speech ends here.
        closing = -2;
    } else if (k == 5) {
        s.Q(5373);
        if (f.n < 3)
            s.Q(5883);
    }
    return closing;
}

// The computer mated the user, not for the first time; returns the closing kind.
int ComputerMatedAgainSpeech(Speech& s, const SceneFacts& f) {
    const int n = f.n;
    // Exactly the third loss in a row: the two games before were lost and the one before those was
    // not. A fourth straight loss takes the ordinary path.
    if (f.losses > 2 && f.Result(n - 1) == -1 && f.Result(n - 2) == -1 && f.Result(n - 3) != -1) {
        s.Q(5376);
        s.Q(5334);
        return -1;
    }
    // Keeps the last clip picked, so that the follow-up can suit it and the ratio remark below
    // doesn't say 5386 twice.
    int x = 0;
    if (f.t < 9) {
        if (f.m < 8) {
            s.Q(5338);
            return -2;
        }
        x = s.Pick({{5329, 30}, {5339, 30}, {5309, 40}});
        s.Q(x);
        if (x == 5309)
            s.QPick({{2442, 50}, {2443, 50}});
        else
            s.QPick({{2405, 50}, {3032, 50}});
    } else {
        x = s.Pick(
            {{5377, 14}, {5376, 15}, {5888, 15}, {5889, 16}, {5329, 15}, {5309, 10}, {5339, 15}});
        s.Q(x);
        if (f.m < 26) {
            if (n < 12) {
                x = s.Pick({{5369, 25}, {5368, 25}, {5358, 25}, {5386, 25}});
                s.Q(x);
            } else {
                s.QPick({{5351, 20}, {5369, 40}, {5368, 40}});
            }
        } else {
            s.QPick({{2926, 50}, {3000, 50}});
        }
    }
    // Wins and draws to losses; with no loss the ratio counts as high.
    const bool low = f.losses != 0 && double(f.wins + f.draws) / double(f.losses) < 0.25;
    // One win against five losses is 0.2 and counts as low; one against four is exactly 0.25 and
    // does not.
    if (low) {
        if (x == 5386)
            s.QPick({{5315, 33}, {5333, 34}});
        else
            s.QPick({{5315, 33}, {5386, 33}, {5333, 34}});
    } else if (f.wins == 0) {
        s.Q(5324);
    }
    return -1;
}

// The ending speech of case c; returns the closing kind.
int EndingSpeech(Speech& s, const SceneFacts& f, int c) {
    // The returned kind selects the closing line: 0 for endings without a clear tone of victory or
    // defeat, 1 and 2 after the user's win, -1 after a mate by the computer, -2 for no closing. An
    // unknown ending says nothing itself but still returns 0 and gets a closing line.
    switch (c) {
        case 0:
            if (f.losses == 1) {
                s.Q(5376);
                s.Q(5358);
            } else {
                s.Q(4978);
            }
            return 0;
        case 2:
            if (f.losses < 2) {
                s.Q(5339);
                s.Q(5376);
                s.Q(5358);
            } else {
                s.Q(5379);
            }
            if (f.m > 30)
                s.QPick({{5282, 50}, {5332, 50}});
            return 0;
        case 3:
            s.Q(5346);
            if (f.wins == 1)
                s.Q(2729);
            return 1;
        case 4:
            return UserMatedSpeech(s, f);
        case 5:
            // Case 5 means one loss so far, so a sum of 3 is two wins and this first loss,
            // whatever the draws.
            if (f.wins + f.losses == 3) {
                s.Q(5630);
            } else {
                s.Q(5339);
                s.Q(5376);
            }
            return -1;
        case 6:
            return ComputerMatedAgainSpeech(s, f);
        case 7:
            // A score strictly between -1 and 1 gets no remark.
            if (f.lastScore <= -1)
                s.Q(4975);
            else if (f.lastScore >= 1)
                s.Q(4986);
            return 0;
        case 8:
            s.QPick({{2851, 50}, {5288, 50}});
            return 0;
        case 9:
            s.Q(5326);
            return 0;
        case 10:
            s.Q(5284);
            return 0;
        case 11:
            s.QPick({{2850, 50}, {5287, 50}});
            return 0;
        case 13:
            if (f.userMovedLast)
                s.QPick({{5769, 15}, {5770, 25}, {5771, 35}, {5772, 25}});
            else
                s.Q(5784);
            return 0;
        default:
            return 0;
    }
}

void ClosingLine(Speech& s, const SceneFacts& f, int kind) {
    switch (kind) {
        case 0:
            if (f.n == 1)
                s.Q(2704);
            else
                s.QPick({{2702, 30}, {2704, 45}, {2773, 25}});
            break;
        case 1:
            if (f.wins == 1)
                s.Q(2704);
            else if (f.m < 16)
                s.QPick({{2702, 30}, {2704, 30}, {2986, 40}});
            else
                s.QPick({{2702, 25}, {2704, 25}, {2703, 25}, {2986, 25}});
            break;
        case 2:
            if (f.m < 16)
                s.Q(2986);
            else
                s.QPick({{2703, 60}, {2986, 40}});
            break;
        case -1:
            if (f.n == 1)
                s.Q(2704);
            else
                s.QPick({{2702, 40}, {2704, 30}, {2773, 30}});
            break;
        default:
            break;
    }
}

}  // namespace

void BuildWelcomeSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls) {
    Speech s(out, rolls);
    const int n = facts.n;
    if (n == 0) {
        for (int clip : {5337, 5754, 2963, 5221})
            s.Q(clip);
    } else if (n == 1) {
        WelcomeAfterFirstGame(s, facts);
    } else if (n == 2) {
        WelcomeAfterTwoGames(s, facts);
    } else if (n == 3) {
        WelcomeAfterThreeGames(s, facts);
    } else if (n >= 4) {
        WelcomeAfterMoreGames(s, facts);
    }
    // Weight 35 goes to silence, so the extra line is often left out; after no games or one it is
    // not even rolled for.
    if (n > 1)
        s.QPick({{5221, 40}, {5281, 25}, {0, 35}});
}

void BuildResultSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls) {
    Speech s(out, rolls);
    // These three calls also fix the order in which rolls are used: speed remark, ending, closing
    // line.
    SpeedRemark(s, facts);
    const int kind = EndingSpeech(s, facts, EndingCase(facts));
    ClosingLine(s, facts, kind);
}

void BuildResignationSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls) {
    Speech s(out, rolls);
    // A coin toss between two openings; here 0 and 1 are branch numbers, not clips.
    if (s.Pick({{0, 50}, {1, 50}}) == 0) {
        s.QPick({{5305, 25}, {4976, 25}, {4978, 25}, {5393, 25}});
        s.QPick({{5371, 30}, {5347, 40}, {5348, 30}});
    } else {
        s.QPick({{4996, 50}, {4977, 50}});
    }
    s.Q(5379);
    // Closes as after a loss, a kind that reads only the game count, so facts read without a game
    // are enough.
    ClosingLine(s, facts, -1);
}

void BuildRatingChangeSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls) {
    Speech s(out, rolls);
    const int n = facts.n, change = facts.change;
    s.Op(16);
    s.Op(8);
    s.Op(kSceneOpSleep, n == 1 ? 500 : 1500);
    s.Op(4);
    if (n == 1) {
        // In a first game 5311 is always said with its direction clip. In later games the pick may
        // choose a clip used alone instead, and only 5311 is followed by 5296 or 5297. A change of
        // 0 goes with the gains.
        s.Q(5311);
        s.Q(change < 0 ? 5296 : 5297);
    } else if (change < 0) {
        const int x = s.Pick({{2938, 50}, {5311, 50}});
        s.Q(x);
        if (x == 5311)
            s.Q(5296);
    } else {
        const int x = s.Pick({{2939, 40}, {5388, 30}, {5311, 30}});
        s.Q(x);
        if (x == 5311)
            s.Q(5297);
    }
    s.Op(9);
    s.N(change);
    if (n == 1)
        s.Q(5363);
    else
        s.QPick({{2910, 20}, {5361, 20}, {5363, 60}});
    s.Op(10);
    s.K(change < 0 ? 9206 : 9205);
    s.Op(kSceneOpSleep, 1500);
    s.Op(5);
    s.Op(kSceneOpSleep, 1500);
    if (n == 1) {
        s.K(5882);
    } else {
        bool said = false;
        // With an even count and the previous game won, clip 5885 is certain at two games and has
        // even odds later. The short-circuit at n == 2 takes no roll, which scripted rolls must
        // allow for.
        if (n % 2 == 0 && facts.Result(n - 1) == 1)
            said = n == 2 || s.Pick({{1, 50}, {0, 50}}) == 1;
        if (said)
            s.K(5885);
        else
            s.KPick({{4287, 5},
                     {5314, 5},
                     {5315, 5},
                     {5357, 5},
                     {5867, 5},
                     {5882, 5},
                     {5884, 5},
                     {5886, 20},
                     {5887, 20},
                     {5890, 20},
                     {5891, 5}});
    }
    s.Op(17);
}

// ---- The clips the builders can say ------------------------------------------------------------

std::set<int> SceneQueenClips() {
    // Copied from the header's lists, not gathered from the builders, so a clip newly used in a
    // builder must be added there too.
    return {std::begin(kSceneQueenClips), std::end(kSceneQueenClips)};
}

std::set<int> SceneKingClips() {
    return {std::begin(kSceneKingClips), std::end(kSceneKingClips)};
}
