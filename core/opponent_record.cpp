/*
 * Stores an opponent's settings as a fixed block of bytes, translates its levels into text lines
 * and book lengths, and finds the opponent file and opening tree on disk. LoadOpponentFiles ties
 * this together: it locates the opponent file, reads it into the caller's record, uses the tree
 * paths in that record while searching for a tree, and opens the result as the book. Both searches
 * go through FirstUsable, where the order of the candidates is their priority.
 */
#include "core/opponent_record.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/game_trees.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace {

constexpr size_t kMaxPathChars = 259;  // a platform path without its terminating zero

// The tables are indexed by level minus one, and the level is not the number in the text: level 4
// gives "v3" and level 9 gives "v15".
constexpr const char* kVLines[9] = {"v0", "v1", "v2", "v3", "v5", "v7", "v9", "v12", "v15"};
constexpr const char* kZLines[9] = {"z 0 0 0",   "z 2 120 0", "z 3 260 0", "z 4 380 1", "z 5 500 2",
                                    "z 6 620 3", "z 7 750 4", "z 8 850 5", "z 8 924 7"};
constexpr int kBookMoves[9] = {1, 2, 3, 4, 5, 6, 8, 11, 1000};

// Values outside the range take the nearest end: 0 gives index 0 and 12 gives index 8.
int LevelIndex(int value) {
    return std::clamp(value, 1, 9) - 1;  // clamped first: any value from the file is safe
}

// Writes the lowest byte first whatever the machine's own byte order: 300 becomes 2C 01 00 00 in
// hex. The unsigned copy keeps the shifts well defined for negative values.
void PutI32(uint8_t* out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(u >> (8 * i));
}

int32_t GetI32(const uint8_t* in) {
    uint32_t u = 0;
    // Each byte is widened to 32 unsigned bits before shifting, so a high top byte does not run
    // into the sign bit of an int.
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(in[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Copies a stored path field; one without a zero inside the field is refused (cleared).
template <size_t N>
void ReadPathField(char (&field)[N], const uint8_t* in) {
    std::memcpy(field, in, N);
    if (!std::memchr(field, 0, N))
        std::memset(field, 0, N);
}

std::string FromField(const char* field, size_t size) {
    // The length is bounded by the field, so a field without a zero is not read past its end.
    return std::string(field, strnlen(field, size));
}

}  // namespace

// The order and offsets must stay in step with Read, or stored files would load into the wrong
// fields. Six four-byte numbers fill bytes 0 to 23, the white tree starts at 24, and the black
// tree follows 255 bytes later at 279.
void OpponentRecord::Write(uint8_t out[kBytes]) const {
    const int32_t levels[6] = {vLevel, style, tempo, iLevel, bookDepth, zLevel};
    for (int i = 0; i < 6; ++i)
        PutI32(out + 4 * i, levels[i]);
    std::memcpy(out + 24, whiteTree, sizeof whiteTree);
    std::memcpy(out + 279, blackTree, sizeof blackTree);
}

// The numbers are taken as stored, without range checks; the lookups for vLevel, zLevel and
// bookDepth deal with odd values when they are used.
OpponentRecord OpponentRecord::Read(const uint8_t in[kBytes]) {
    OpponentRecord r;
    r.vLevel = GetI32(in);
    r.style = GetI32(in + 4);
    r.tempo = GetI32(in + 8);
    r.iLevel = GetI32(in + 12);
    r.bookDepth = GetI32(in + 16);
    r.zLevel = GetI32(in + 20);
    ReadPathField(r.whiteTree, in + 24);
    ReadPathField(r.blackTree, in + 279);
    return r;
}

const char* OpponentVLine(int vLevel) {
    return kVLines[LevelIndex(vLevel)];
}

const char* OpponentZLine(int zLevel) {
    return kZLines[LevelIndex(zLevel)];
}

// Unlike the two lines above, a depth out of range is not clamped but gives 0: depth 7 gives 8
// moves, depth 9 gives 1000 and depth 10 gives 0.
int OpponentBookMoves(int bookDepth) {
    return bookDepth >= 1 && bookDepth <= 9 ? kBookMoves[bookDepth - 1] : 0;
}

bool IsUsableFile(const std::string& path) {
    // An embedded zero is refused because CreateFile takes a C string and would stop there,
    // opening a different path from the one tested.
    if (path.empty() || path.size() > kMaxPathChars || path.find('\0') != std::string::npos)
        return false;
    std::error_code error;
    // With the error code argument, a failed lookup counts as "not a file" instead of throwing;
    // folders are refused as well.
    return std::filesystem::is_regular_file(win::MapPath(path), error);
}

// The record is assigned only after a complete read, so on failure the caller keeps the values it
// had. Bytes beyond the record's size are ignored.
bool ReadOpponentFile(const std::string& path, OpponentRecord* record) {
    if (!IsUsableFile(path))
        return false;
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t bytes[OpponentRecord::kBytes];
    DWORD got = 0;
    const BOOL ok = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(file);
    if (!ok || got != sizeof bytes)
        return false;  // a short file is not a record
    *record = OpponentRecord::Read(bytes);
    return true;
}

bool WriteOpponentFile(const std::string& path, const OpponentRecord& record) {
    // CREATE_ALWAYS empties an existing file at once, so after a failed write the earlier record
    // is gone.
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t bytes[OpponentRecord::kBytes];
    record.Write(bytes);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes, sizeof bytes, &written, nullptr);
    CloseHandle(file);
    return ok && written == sizeof bytes;
}

namespace {

std::string FirstUsable(std::initializer_list<std::string> candidates) {
    for (const std::string& path : candidates)
        if (IsUsableFile(path))
            return path;
    return {};
}

}  // namespace

std::string FindOpponentFile(const core::AppPaths& paths, const std::string& name) {
    const std::string& data = paths.dataFolder;
    const std::string& install = paths.installFolder;
    // The name is first tried as a path of its own. The folders are joined without a separator and
    // so must end in one. The last candidate ignores the name, so an unknown opponent falls back
    // to it.
    return FirstUsable({name, data + "REDIZUZU\\" + name + ".opp", install + name + ".opp",
                        install + name + ".adv", install + name + ".geg",
                        data + "REDIZUZU\\ace.opp"});
}

std::string FindOpeningTree(const core::AppPaths& paths, const std::string& name,
                            const OpponentRecord& record, int side) {
    const std::string& data = paths.dataFolder;
    const std::string& install = paths.installFolder;
    // A tree named after the opponent wins over the path stored in the record, and the general
    // trees come last. An empty stored path is simply skipped by IsUsableFile.
    std::string found = side == 0
                            ? FirstUsable({data + "commoner\\" + name + "w.gam",
                                           FromField(record.whiteTree, sizeof record.whiteTree),
                                           install + "white.gam", install + "blancs.gam",
                                           install + "wei\xDF.spl", data + "commoner\\acew.gam"})
                            : FirstUsable({data + "commoner\\" + name + "b.gam",
                                           FromField(record.blackTree, sizeof record.blackTree),
                                           install + "black.gam", install + "noirs.jeu",
                                           install + "schwarz.spl", data + "commoner\\aceb.gam"});
    if (found.empty())
        found = FirstUsable({install + (side == 0 ? "wopen.bk" : "bopen.bk")});
    return found;
}

bool LoadOpponentFiles(const core::AppPaths& paths, GameTrees& trees, const std::string& name,
                       int side, OpponentRecord* record) {
    const std::string file = FindOpponentFile(paths, name);
    // The file must be read before the tree search, which uses the record's paths. A failed read
    // is tolerated: the search goes on with the caller's values, and the return value reports only
    // on the book.
    if (!file.empty())
        ReadOpponentFile(file, record);
    const std::string tree = FindOpeningTree(paths, name, *record, side);
    if (tree.empty()) {
        // Closing here keeps a previously opened book from staying in use for this opponent.
        trees.CloseBook();
        return false;
    }
    return trees.OpenBook(tree.c_str());
}
