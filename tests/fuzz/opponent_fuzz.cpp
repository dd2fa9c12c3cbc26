// Opponent files (".opp", ".adv", ".geg"): a record read from any file gives engine lines
// from its tables, and its tree paths are zero-terminated texts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/opponent_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteFile("in.opp", data, size);
    OpponentRecord record{};
    if (!ReadOpponentFile(path, &record))
        return 0;
    fuzz::Check(OpponentVLine(record.vLevel)[0] == 'v', "a level line outside the table");
    fuzz::Check(OpponentZLine(record.zLevel)[0] == 'z', "a level line outside the table");
    OpponentBookMoves(record.bookDepth);
    fuzz::Check(std::memchr(record.whiteTree, 0, sizeof record.whiteTree) &&
                    std::memchr(record.blackTree, 0, sizeof record.blackTree),
                "an unterminated tree path");
    IsUsableFile(record.whiteTree);
    IsUsableFile(record.blackTree);
    return 0;
}
