// The personality opponent's file (".opp", ".adv" or ".geg"): one 536-byte little-endian
// record, no header, and the search for it and for the opponent's opening trees.
//
// Opponent files are outside input (custom opponents are written by the editor and may lie in
// any folder, and their tree paths are whatever the user picked): every path is checked to be
// zero-terminated within its field, to fit a platform path, and to name an existing regular
// file before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/install_paths.h"

class GameTrees;

struct OpponentRecord {
    int32_t vLevel = 0;     // 1-9: the "v" line
    int32_t style = 0;      // 1-9: the kind of level line
    int32_t tempo = 0;      // 1-9: the time budget factor
    int32_t iLevel = 0;     // 1-9: the "i" line
    int32_t bookDepth = 0;  // 1-9: how long the opening tree is followed
    int32_t zLevel = 0;     // 1-9: the "z" line
    char whiteTree[255] = {};
    char blackTree[257] = {};

    static constexpr size_t kBytes = 536;
    void Write(uint8_t out[kBytes]) const;
    // The record from its stored bytes. A tree path not terminated within its field is cleared.
    static OpponentRecord Read(const uint8_t in[kBytes]);
};
static_assert(sizeof(OpponentRecord) == OpponentRecord::kBytes);

// The engine lines of the record's levels (values outside 1-9 are clamped).
const char* OpponentVLine(int vLevel);
const char* OpponentZLine(int zLevel);
// How many of its own moves the opponent follows its tree; 0 for a depth outside 1-9.
int OpponentBookMoves(int bookDepth);

// Whether `path` (a Windows path) is shorter than a platform path and names an existing
// regular file.
bool IsUsableFile(const std::string& path);

// Reads the record from `path`. False, leaving `record` alone, when the file is not usable or
// shorter than a record.
bool ReadOpponentFile(const std::string& path, OpponentRecord* record);
// Writes the record to `path` (the editor and the data generator). False on failure.
bool WriteOpponentFile(const std::string& path, const OpponentRecord& record);

// The first usable opponent file for `name`: the name itself, the data folder's
// "REDIZUZU\<name>.opp", the install folder's "<name>.opp", ".adv", ".geg", then the data
// folder's "REDIZUZU\ace.opp". Empty when none is.
std::string FindOpponentFile(const core::AppPaths& paths, const std::string& name);
// The first usable opening tree of `name` for `side` (0 White, 1 Black): the data folder's
// "commoner\<name>w.gam" ("b"), the record's tree path, the install folder's default trees,
// the data folder's "commoner\acew.gam" ("aceb"), then the install folder's "wopen.bk"
// ("bopen.bk"). Empty when none is.
std::string FindOpeningTree(const core::AppPaths& paths, const std::string& name,
                            const OpponentRecord& record, int side);

// Loads the opponent `name` playing `side`: the record (left as it was when no file is usable)
// and its opening tree as the book. When no tree is usable the book is closed, so the
// opponent plays without one rather than from the previous opponent's book. Returns whether a
// book is open.
bool LoadOpponentFiles(const core::AppPaths& paths, GameTrees& trees, const std::string& name,
                       int side, OpponentRecord* record);
