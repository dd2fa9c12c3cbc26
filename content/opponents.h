// The characters' opponent files (content/opponents/characters.txt), written through the
// program's own opponent record.
//
// The source has one line per character: its file stem and the six levels v, style, tempo, i,
// book depth and z (each 1-9), then an optional "# comment". Every character of the roster
// must appear exactly once, and no other name. The record's tree paths are
// "commoner\<stem>w.gam" and "commoner\<stem>b.gam": relative, so the record does not depend
// on where the data lies (the program looks in the data folder's "commoner" first anyway).
#pragma once

#include <string>
#include <vector>

#include "core/opponent_record.h"

namespace content {

struct Character {
    std::string stem;
    OpponentRecord record;
};

// False with "name:line: reason" in `*error` when the text is malformed, names a stem twice
// or one the roster does not have, or leaves a character of the roster out.
bool ParseCharacters(const std::string& text, const std::string& name,
                     std::vector<Character>* characters, std::string* error);

// The stage path of a character's opponent file: "disc1/redizuzu/<stem>.opp".
std::string OpponentFilePath(const std::string& stem);
// The stage path of the tree its record names for `side` (0 White, 1 Black):
// "disc1/commoner/<stem>w.gam" ("b").
std::string CharacterTreePath(const std::string& stem, int side);

}  // namespace content
