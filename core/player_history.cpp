/*
 * Keeps the user's profile, one file in the install folder made of a header (game count and
 * variables) and fixed-size records, where record 0 holds the starting ratings and record k the
 * result of game k. Load reads the file or creates it, and RecordGame adds one record per finished
 * game by staging the new files and then renaming them into place. The record getters read the
 * file again on each call, while the game count and the variables live in memory under m_lock.
 * RestoreLastGameFiles undoes the latest game from the backups that RecordGame leaves. The hooks
 * at the end connect the current profile to the game flow and to the computer opponent.
 */
#include "core/player_history.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/computer_player.h"
#include "core/file_utils.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/rating.h"
#include "platform/afx/msgbox.h"
#include "platform/win/debug.h"
#include "platform/win/file_find.h"
#include "platform/win/files.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNCREATE(PlayerHistory, CObject)

void (*PlayerHistory::s_stepHook)(int step) = nullptr;

namespace {

// Header and record are stored as the raw bytes of their structs, so a change to a field's size or
// order makes existing profiles unreadable or misread.
constexpr std::size_t kHeaderBytes = sizeof(HistoryHeader);
constexpr std::size_t kRecordBytes = sizeof(HistoryRecord);
// SetResultFromGame compares the masked flags as a whole, so bits outside the mask, such as those
// of an ordinary move, must be removed first.
constexpr std::uint16_t kResultMask = 0x3F90;
constexpr DWORD kErrorReadFault = 30;  // the file is there but holds no profile

std::string InstallFolder() {
    return TheApp().m_paths.installFolder;
}

// The whole file; false with the error when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string* bytes, DWORD* error) {
    HANDLE file =
        CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return false;
    }
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE;
    bytes->assign(ok ? size : 0, '\0');
    DWORD got = 0;
    // An empty file counts as read; a short read counts as a failure, so callers do not work on
    // half a profile.
    if (ok && size > 0)
        ok = ::ReadFile(file, bytes->data(), size, &got, nullptr) && got == size;
    CloseHandle(file);
    // This code tells Load that the file was opened but could not be read, which must not be
    // confused with a missing file.
    if (!ok && error)
        *error = kErrorReadFault;
    return ok;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    return WriteFileReplacing(path.c_str(), bytes.data(), DWORD(bytes.size()));
}

bool FileExists(const std::string& path) {
    return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ShowProfileMessage(unsigned int id, const std::string& detail) {
    CString text;
    text.LoadString(id);
    const std::string shown = text.str() + "\n" + detail;
    AfxMessageBox(shown.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

HistoryRecord FirstRecord(int rating) {
    HistoryRecord r;
    r.rating = std::int16_t(rating);
    r.opponentRating = std::int16_t(StartingOpponentRating(rating));
    return r;
}

// Gives the exact content of a profile file. `records` must consist of whole records, one more
// than the header's game count.
std::string Serialise(const HistoryHeader& header, const std::string& records) {
    std::ostringstream out;
    WriteHistoryHeader(out, header);
    out.write(records.data(), std::streamsize(records.size()));
    return out.str();
}

}  // namespace

bool ReadHistoryHeader(std::istream& in, HistoryHeader* header) {
    return bool(in.read(reinterpret_cast<char*>(header), kHeaderBytes));
}
bool WriteHistoryHeader(std::ostream& out, const HistoryHeader& header) {
    return bool(out.write(reinterpret_cast<const char*>(&header), kHeaderBytes));
}
bool ReadHistoryRecord(std::istream& in, HistoryRecord* record) {
    return bool(in.read(reinterpret_cast<char*>(record), kRecordBytes));
}
bool WriteHistoryRecord(std::ostream& out, const HistoryRecord& record) {
    return bool(out.write(reinterpret_cast<const char*>(&record), kRecordBytes));
}

// The offset grows with the user's rating, and each limit belongs to the band above it: 999 gives
// 849, 1000 gives 910, 1250 stays 1250 and 1500 gives 1700. From 2200 on the result is fixed at
// 2900.
int StartingOpponentRating(int r) {
    if (r < 1000)
        return r - 150;
    if (r < 1200)
        return r - 90;
    if (r < 1300)
        return r;
    if (r < 1400)
        return r + 50;
    if (r < 1500)
        return r + 120;
    if (r < 1609)
        return r + 200;
    if (r < 1800)
        return r + 300;
    if (r < 2000)
        return r + 400;
    if (r < 2200)
        return r + 550;
    return 2900;
}

// ---- PlayerHistory ------------------------------------------------------------------------------

PlayerHistory::PlayerHistory() : PlayerHistory("unnamed.hst", 100) {}

// The two views point back to this object, so a copied or moved history would carry views that
// belong to the old one.
PlayerHistory::PlayerHistory(const char* name, int rating) {
    m_playerVars.owner = this;
    m_scriptVars.owner = this;
    Load(name, rating);
}

// The current views are cleared only when they are this object's own. When SetCurrentHistory
// replaces a profile, they already belong to the new one and must survive the deletion of the old.
PlayerHistory::~PlayerHistory() {
    if (core::CurrentPlayerVars() == &m_playerVars)
        core::SetCurrentPlayerVars(nullptr);
    if (core::CurrentScriptVars() == &m_scriptVars)
        core::SetCurrentScriptVars(nullptr);
}

// No separator is added, so the install folder must end with one. The name comes from the
// application and not from this object: changing m_userName redirects the paths at once.
std::string PlayerHistory::PathWithSuffix(const char* suffix) {
    return InstallFolder() + TheApp().m_userName + suffix;
}

std::string PlayerHistory::ProfilePath() {
    return PathWithSuffix((std::string(".") + TheApp().m_profileExtension).c_str());
}

// Reads the profile and brings its header in line with what the file really holds, so callers can
// index records 0 to header->games without further checks. It leaves m_header alone; Load passes
// that in itself.
bool PlayerHistory::ReadFile(HistoryHeader* header, std::string* records, DWORD* error) const {
    std::string bytes;
    if (!ReadWhole(ProfilePath(), &bytes, error))
        return false;
    // At least record 0 must be there. This also keeps the upper limit of the clamp below from
    // going under 0.
    if (bytes.size() < kHeaderBytes + kRecordBytes) {
        if (error)
            *error = kErrorReadFault;
        return false;
    }
    std::memcpy(header, bytes.data(), kHeaderBytes);
    const int present = int((bytes.size() - kHeaderBytes) / kRecordBytes);  // records 0..
    // The file's size overrules the stored count: a header that claims 9 games over 5 records is
    // cut to 4. With a count of 3 and 5 records, records 0 to 3 are kept and the last is dropped.
    header->games = std::int16_t(std::clamp<int>(header->games, 0, present - 1));
    header->varCount = std::int16_t(std::clamp<int>(header->varCount, 0, kHistoryVarCount));
    records->assign(bytes, kHeaderBytes, kRecordBytes * std::size_t(header->games + 1));
    return true;
}

// Makes `name` the application's user and loads that profile. There are three outcomes: the file
// is read, it is unreadable and left untouched, or it is missing and created from `rating`.
// `rating` has no effect on a profile that can be read.
void PlayerHistory::Load(const char* name, int rating) {
    CChessApp& app = TheApp();
    const std::string chosen = name ? name : "";  // `name` may be the application's own
    std::snprintf(app.m_userName, sizeof app.m_userName, "%s", chosen.c_str());
    if (!app.m_profileExtension[0])
        std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "%s", "krx");
    core::DeleteMatchingFiles(InstallFolder().c_str(), app.m_userName, ".*.kxnew-*");
    std::lock_guard<std::mutex> hold(m_lock);
    m_header = HistoryHeader{};
    m_current = HistoryRecord{};
    // Stays false until a file has been read or made. RecordGame refuses to write while it is
    // false, which is what protects an unreadable profile from being overwritten.
    m_usable = false;
    std::string records;
    DWORD error = 0;
    if (ReadFile(&m_header, &records, &error)) {
        // The latest record becomes the current one. The index is in range because ReadFile has
        // fitted the game count to the records present.
        std::memcpy(&m_current, records.data() + kRecordBytes * std::size_t(m_header.games),
                    kRecordBytes);
        m_usable = true;
        return;
    }
    const std::string path = ProfilePath();
    if (error != ERROR_FILE_NOT_FOUND || FileExists(path)) {
        // There is a profile, but not one we can read: it is kept for the user to look at.
        m_header = HistoryHeader{};
        m_current = FirstRecord(rating);
        win::DebugPrintf("profiles: %s cannot be read (error %lu)", path.c_str(),
                         static_cast<unsigned long>(error));
        ShowProfileMessage(kTextProfileUnreadable, path);
        return;
    }
    // SeedVars takes m_lock itself, and a std::mutex must not be locked twice by one thread. It is
    // taken again afterwards because `hold` will release it at the end of the scope.
    m_lock.unlock();
    SeedVars("vars.txt");
    m_lock.lock();
    // A new profile has no games but already one record, the starting ratings, which the size
    // check in ReadFile requires.
    m_header.games = 0;
    m_current = FirstRecord(rating);
    std::ostringstream first;
    WriteHistoryRecord(first, m_current);
    // When the file cannot be made, the ratings still work from memory for this session, but
    // RecordGame will return false.
    m_usable = WriteWhole(path, Serialise(m_header, first.str()));
    if (!m_usable)
        win::DebugPrintf("profiles: %s cannot be made (error %lu)", path.c_str(),
                         static_cast<unsigned long>(GetLastError()));
}

// Reads one number per line into the header's variables. "12\r\n7" gives 12 and 7 with a count of
// 2, since strtol stops at the carriage return. A line without a number counts as 0, lines beyond
// kHistoryVarCount are ignored, and the unused variables are set to 0. Returns false, with the
// header unchanged, when the file cannot be read.
bool PlayerHistory::SeedVars(const char* fileName) {
    const std::string path = InstallFolder() + fileName;
    std::string text;
    if (!ReadWhole(path, &text, nullptr))
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    int count = 0;
    std::size_t at = 0;
    while (at < text.size() && count < kHistoryVarCount) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        m_header.vars[count++] = std::int16_t(std::strtol(line.c_str(), nullptr, 10));
        at = end + 1;
    }
    m_header.varCount = std::int16_t(count);
    for (int i = count; i < kHistoryVarCount; ++i)
        m_header.vars[i] = 0;
    return true;
}

int PlayerHistory::GetGameCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_header.games;
}
void PlayerHistory::SetGameCount(int games) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_header.games = std::int16_t(games);
}
int PlayerHistory::GetVarCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_header.varCount;
}
// The limit is the size of the array and not varCount, so a variable beyond the seeded ones can be
// read and set as well.
std::int16_t PlayerHistory::GetVar(int index) const {
    if (index < 0 || index >= kHistoryVarCount)
        return 0;
    std::lock_guard<std::mutex> hold(m_lock);
    return m_header.vars[index];
}
// Changes memory only; RecordGame writes the variables to the file together with the next game.
void PlayerHistory::SetVar(int index, std::int16_t value) {
    if (index < 0 || index >= kHistoryVarCount)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_header.vars[index] = value;
}

// Reads the whole file for one record, so it sees what is on the disk and not an unsaved
// m_current. An index outside the profile or an unreadable file gives FirstRecord(0), which a
// caller cannot tell from a real record by its type.
HistoryRecord PlayerHistory::RecordAt(int k) const {
    HistoryHeader header;
    std::string records;
    if (k < 0 || !ReadFile(&header, &records, nullptr) || k > header.games)
        return FirstRecord(0);
    HistoryRecord r;
    std::memcpy(&r, records.data() + kRecordBytes * std::size_t(k), kRecordBytes);
    return r;
}

// The caller owns the returned copy and must delete it; changing it does not change the profile.
HistoryRecord* PlayerHistory::ReadRecord(int k) const {
    return new HistoryRecord(RecordAt(k));
}
int PlayerHistory::GetRating(int k) const {
    return RecordAt(k).rating;
}
int PlayerHistory::GetOpponentRating(int k) const {
    return RecordAt(k).opponentRating;
}
int PlayerHistory::GetResult(int k) const {
    return RecordAt(k).result;
}
int PlayerHistory::GetMoveCount(int k) const {
    return RecordAt(k).moves;
}
// Combines the count in memory with the record on the disk, so it gives 0 when the profile cannot
// be read, even if Load put a starting rating into m_current.
int PlayerHistory::GetCurrentRating() const {
    return GetRating(GetGameCount());
}
void PlayerHistory::LoadCurrentRecord(int k) {
    m_current = RecordAt(k);
}
// Returns the field `zero` of record k, not record 0.
int PlayerHistory::ReadRecordZero(int k) const {
    return RecordAt(k).zero;
}
int PlayerHistory::GetLastResult() const {
    return GetResult(GetGameCount());
}
void PlayerHistory::SetLastRatingCopy(int rating) {
    HistoryRecord* copy = ReadRecord(GetGameCount());
    copy->rating = std::int16_t(rating);
    delete copy;
}
void PlayerHistory::SetLastResultCopy(int result) {
    HistoryRecord* copy = ReadRecord(GetGameCount());
    copy->result = std::int16_t(result);
    delete copy;
}

int PlayerHistory::CountResults(int result) const {
    HistoryHeader header;
    std::string records;
    if (!ReadFile(&header, &records, nullptr))
        return 0;
    int count = 0;
    // Starts at 1 because record 0 is the starting rating and not a game; counting it would add a
    // result nobody played.
    for (int k = 1; k <= header.games; ++k) {
        HistoryRecord r;
        std::memcpy(&r, records.data() + kRecordBytes * std::size_t(k), kRecordBytes);
        count += r.result == result;
    }
    return count;
}

// Sets the result as the user sees it: 1 won, 0 drawn, -1 lost. `p` is the number of plies, and
// the length is stored in full moves. It changes m_current only, leaving the ratings to
// ApplyRatingUpdate.
void PlayerHistory::SetResultFromGame(std::uint16_t nodeFlags, bool lastMoverHuman, int p) {
    switch (nodeFlags & kResultMask) {
        case kFlagMate:
            // The side that moved last gave the mate, so it has won; in the next two cases the
            // last mover has lost.
            m_current.result = lastMoverHuman ? 1 : -1;
            m_current.moves = std::int16_t(p / 2);
            break;
        case kFlagResignation:
            // The computer's own resigning move: the user won.
            m_current.result = lastMoverHuman ? -1 : 1;
            // When the user resigned, the last ply is not counted: 40 plies give 39 / 2 = 19
            // moves, while the computer's resignation after 40 plies gives 20.
            m_current.moves = std::int16_t(lastMoverHuman ? (p - 1) / 2 : p / 2);
            break;
        case kFlagTimeLoss:
            m_current.result = lastMoverHuman ? -1 : 1;
            m_current.moves = std::int16_t(lastMoverHuman ? (p - 1) / 2 : p / 2);
            break;
        case 0x100:
        case kFlagDraw:
        case kFlagFiftyMoves:
        case kFlagInsufficient:
        case kFlagStalemate:
            m_current.result = 0;
            m_current.moves = std::int16_t(p / 2);
            break;
        default:
            break;  // the previous game's result and length stay
    }
}

// Works out the ratings after game n. It expects RecordGame to have raised the count to n and set
// m_current.result, while the file still ends at game n - 1. When the file cannot be read, the
// ratings in m_current stay as they were.
void PlayerHistory::ApplyRatingUpdate() {
    HistoryHeader header;
    std::string records;
    const int n = GetGameCount();
    if (!ReadFile(&header, &records, nullptr))
        return;
    auto at = [&](int k) {
        HistoryRecord r = FirstRecord(0);
        if (k >= 0 && k <= header.games)
            std::memcpy(&r, records.data() + kRecordBytes * std::size_t(k), kRecordBytes);
        return r;
    };
    const HistoryRecord before = at(n - 1);
    // Walks back over the run of lost games before this one to the last game that was not lost, or
    // to record 0. With n = 5, games 3 and 4 lost and game 2 won, k ends at 2.
    int k = n - 1;
    while (k > 0 && at(k).result == -1)
        --k;
    const int lastResult = at(k).result;
    int s = 0, lastGain = 0;
    if (k > 0) {
        // In that example s is 3 and lastGain is the rating after game 2 less the rating after
        // game 1.
        s = n - k;
        lastGain = at(k).rating - at(k - 1).rating;
    } else {
        // No earlier game was won or drawn, so there is no gain to measure; the starting rating,
        // at most 300, takes its place, and s stays 0.
        lastGain = std::min<int>(at(0).rating, 300);
    }
    std::int16_t newR = 0, newO = 0;
    UpdateRatings(n, before.rating, before.opponentRating, s, k > 0 ? lastResult : 0, lastGain,
                  m_current.result, PlayQualityFactor.load(), &newR, &newO);
    m_current.rating = newR;
    m_current.opponentRating = newO;
}

// Adds the finished game to the profile and refreshes the backups. Returns true when the profile
// was renamed into place; on false, the count and m_current are put back, so memory again agrees
// with the file. The variables in m_header are not rolled back, as this method does not change
// them.
bool PlayerHistory::RecordGame(std::uint16_t nodeFlags, bool lastMoverHuman, int plies) {
    if (!m_usable)
        return false;
    HistoryHeader onFile;
    std::string records;
    if (!ReadFile(&onFile, &records, nullptr))
        return false;
    const std::string profile = ProfilePath();
    // The profile as it was before this game. The backups are made from this content and not from
    // a second read of the file.
    const std::string old = Serialise(onFile, records);
    // Copied inside a lambda so that the lock is released at once; SetGameCount below takes the
    // same lock.
    const HistoryHeader keptHeader = [&] {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_header;
    }();
    const HistoryRecord keptCurrent = m_current;
    const int n = keptHeader.games;

    // Every file of the record is staged beside its target first (the backups, for profiles
    // only, not the Prince's and Princess's copies, then the profile); only when all are on the
    // disk are they renamed into place, the profile last. A failure removes what was staged.
    struct Staged {
        std::string target, file;
    };
    std::vector<Staged> staged;
    std::map<std::string, std::string> planned;  // the new content of each target so far
    int step = 0;
    bool ok = true;
    auto stage = [&](const std::string& to, const std::string& bytes) {
        // After the first failure the remaining calls do nothing, so the sequence below needs no
        // check between its steps.
        if (!ok)
            return;
        if (s_stepHook)
            s_stepHook(++step);
        Staged s{to, {}};
        ok = StageFileReplacing(to.c_str(), bytes.data(), DWORD(bytes.size()), &s.file);
        if (ok) {
            staged.push_back(std::move(s));
            planned[to] = bytes;
        }
    };
    auto copy = [&](const std::string& from, const std::string& to) {
        std::string bytes;
        if (from == profile)
            bytes = old;
        else if (auto it = planned.find(from); it != planned.end())
            bytes = it->second;
        else if (!ReadWhole(from, &bytes, nullptr))
            return;  // a missing backup is normal in the first games
        stage(to, bytes);
    };
    if (std::strcmp(TheApp().m_profileExtension, "krx") == 0) {
        const std::string prb = PathWithSuffix(".prb"), prw = PathWithSuffix(".prw");
        // The two backups take turns. Game 1 fills both with the empty profile; game 2 (n = 1)
        // moves .prw to .~pw and stores the profile with 1 game in .prw; game 3 (n = 2) does the
        // same with .prb. RestoreLastGameFiles depends on this alternation to choose the right
        // file.
        if (n == 0) {
            copy(profile, prb);
            copy(profile, prw);
        } else if (n % 2 == 0) {
            // The old backup must be staged first. In reverse order, `planned` would already hold
            // the new content of .prb, and both files would end up the same.
            copy(prb, PathWithSuffix(".~pb"));
            copy(profile, prb);
        } else {
            copy(prw, PathWithSuffix(".~pw"));
            copy(profile, prw);
        }
        // This is the state to which RestoreLastGameFiles returns the profile.
        copy(profile, PathWithSuffix(".~kr"));
    }

    if (ok) {
        // The order counts: ApplyRatingUpdate takes the number of the new game from the raised
        // count and its result from m_current.
        SetGameCount(n + 1);
        SetResultFromGame(nodeFlags, lastMoverHuman, plies);
        ApplyRatingUpdate();
        HistoryHeader next;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            next = m_header;  // the variables as they are now, with the new count
        }
        std::ostringstream added;
        WriteHistoryRecord(added, m_current);
        // ReadFile has trimmed `records` to the counted games, so the added record lands exactly
        // at index n + 1 when the count in memory matches the file.
        stage(profile, Serialise(next, records + added.str()));
    }
    // Renames in the order of staging, so the profile comes last: a stop halfway may leave newer
    // backups, but not a profile that counts a game whose backups are missing. After a failed
    // rename the remaining staged files are discarded.
    for (Staged& s : staged) {
        if (ok && s_stepHook)
            s_stepHook(++step);
        if (ok)
            ok = CommitStagedFile(s.file, s.target.c_str());
        else
            DiscardStagedFile(s.file);
    }
    if (ok)
        return true;

    const DWORD error = GetLastError();
    SetGameCount(n);
    m_current = keptCurrent;
    win::DebugPrintf("profiles: the game was not recorded into %s (error %lu)", profile.c_str(),
                     static_cast<unsigned long>(error));
    return false;
}

// ---- The current profile, the player's files ----------------------------------------------------

void SetCurrentHistory(PlayerHistory* history) {
    CChessApp& app = TheApp();
    // Setting the same profile again must do nothing, since the code below would delete the object
    // and then keep its pointer.
    if (app.m_pHistory == history)
        return;
    // The views move to the new profile before the old one is deleted, so they do not point into
    // freed memory in between. The application owns the pointer from here on.
    core::SetCurrentPlayerVars(history ? &history->PlayerVarsView() : nullptr);
    core::SetCurrentScriptVars(history ? &history->ScriptVarsView() : nullptr);
    delete app.m_pHistory;
    app.m_pHistory = history;
}

// Removes the player's profile, backups and review presentations. The name becomes part of paths
// and of a search pattern, so one that IsAcceptablePlayerName refuses deletes nothing. Files that
// do not exist are passed over.
void DeletePlayerFiles(const char* name) {
    if (!name || !core::IsAcceptablePlayerName(name))
        return;
    const std::string folder = InstallFolder();
    for (const char* suffix : {".krx", ".~kr", ".prb", ".prw", ".~pb", ".~pw", ".tmp"})
        DeleteFile((folder + name + suffix).c_str());
    // Review presentations: "<name>-<digits>.pre" exactly.
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((folder + name + "-*.pre").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    const std::size_t stem = std::strlen(name) + 1;
    do {
        const std::string file = found.cFileName;
        // The pattern also finds files of players whose name begins the same way. For "abc", the
        // file "abc-12.pre" yields "12" and is deleted, while "abc-de-3.pre" yields "de-3" and is
        // kept.
        const std::string number = file.substr(stem, file.size() - stem - 4);
        if (!number.empty() &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            DeleteFile((folder + file).c_str());
    } while (FindNextFile(find, &found));
    FindClose(find);
}

// Undoes the latest game, `games` being the count with that game included. After a single game
// there is no earlier state to return to, so the player's files are deleted instead.
void RestoreLastGameFiles(int games) {
    CChessApp& app = TheApp();
    if (games == 1) {
        DeletePlayerFiles(app.m_userName);
        return;
    }
    if (games < 1)
        return;
    // ".~kr" holds the profile before this game (games records); ".~pb"/".~pw" the side's
    // backup before that: the first state after game 2, else the state two games back.
    const char* side = games % 2 ? ".~pb" : ".~pw";
    // The expected sizes show whether the backups belong to this very game. For games = 5, .~kr
    // must hold 5 records and .~pb 3. After a restore .~kr is still the same, one record too long
    // for the lower count, so a second undo in a row is refused.
    const std::size_t sizes[] = {
        kHeaderBytes + kRecordBytes * std::size_t(games),
        kHeaderBytes + kRecordBytes * std::size_t(games == 2 ? 1 : games - 2)};
    const char* from[] = {".~kr", side};
    const std::string to[] = {PlayerHistory::ProfilePath(),
                              PlayerHistory::PathWithSuffix(games % 2 ? ".prb" : ".prw")};
    std::string bytes[2];
    // Both backups are read and checked before anything is written, so one bad file leaves the
    // profile and its backup as they are.
    for (int i = 0; i < 2; ++i) {
        if (!ReadWhole(PlayerHistory::PathWithSuffix(from[i]), &bytes[i], nullptr) ||
            bytes[i].size() != sizes[i]) {
            win::DebugPrintf("profiles: %s is not the backup it should be; nothing restored",
                             from[i]);
            return;
        }
    }
    // The side's backup first: a cut after it leaves the profile still counting the game.
    if (WriteWhole(to[1], bytes[1]))
        WriteWhole(to[0], bytes[0]);
    // The object in memory still counts the undone game, so it is read again from the restored
    // file.
    if (app.m_pHistory)
        app.m_pHistory->Load(app.m_userName, 0);
}

// ---- Hooks --------------------------------------------------------------------------------------

namespace {
// The number of line entries when an ending was last handled, or -1 when there is none.
std::atomic<int> g_recordedEnding{-1};
}  // namespace

int LastRecordedEnding() {
    return g_recordedEnding.load();
}

void ClearRecordedEnding() {
    g_recordedEnding.store(-1);
}

// The hooks look up m_pHistory when they are called and keep no pointer, so they follow
// SetCurrentHistory without being installed again. Without a profile the ratings are 1200 and the
// counts and variables 0.
void InstallProfileFlowHooks() {
    FlowHooks().recordGame = [] {
        CChessApp& app = TheApp();
        PlayerHistory* history = app.m_pHistory;
        const int line = app.m_trees.Line().line.Count();
        if (!history) {
            // The ending is marked as handled even without a profile to record it in.
            g_recordedEnding.store(line);
            return;
        }
        MoveRecord* node = GetCurrentNode();
        // The first entry of the line is not a ply, hence the count less one; the max keeps an
        // empty line from giving -1.
        const bool recorded = history->RecordGame(node ? node->GetFlags() : 0, IsLastMoverHuman(),
                                                  std::max(line - 1, 0));
        // Marked before the message appears and also when recording failed, so LastRecordedEnding
        // tells that the ending was handled, not that it was saved.
        g_recordedEnding.store(line);
        if (!recorded)
            ShowProfileMessage(kTextGameNotRecorded, PlayerHistory::ProfilePath());
    };
    FlowHooks().recordedGames = [] {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? history->GetGameCount() : 0;
    };
    OpponentProfile().computerRating = [] {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? history->CurrentOpponentRating() : 1200;
    };
    OpponentProfile().gamesPlayed = [] {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? history->GetGameCount() : 0;
    };
    OpponentProfile().userRating = [] {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? history->GetCurrentRating() : 1200;
    };
    OpponentProfile().scriptVariable = [](int index) {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? int(history->GetVar(index)) : 0;
    };
}
