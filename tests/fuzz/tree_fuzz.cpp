// Game-tree files and opening books: a file the check accepts loads as the tree and opens as a
// book; a move added to every node of it changes no other node's position, and the file
// written afterwards passes the check again. Book comments give their weights.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/computer_player.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"
#include "fuzz_support.h"

namespace {

void Quiet(const char*) {}

// Every node reachable from `root` (the check proved the links sound), at most `limit`.
std::vector<MoveRecord*> Nodes(MoveRecord* root, std::size_t limit) {
    std::vector<MoveRecord*> out{root};
    for (std::size_t i = 0; i < out.size() && out.size() < limit; ++i)
        for (MoveRecord* c = out[i]->GetFirstChild(); c && out.size() < limit;
             c = c->GetNextSibling())
            out.push_back(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SharedBoard shared;
    static GameTrees* trees = [] {
        core::SetMessageHandler(&Quiet);
        auto* t = new GameTrees(&shared);
        t->SetInstallFolder(fuzz::Folder());
        t->SetPoolSize(0x40000);
        t->SetPoolLimit(0x400000);
        t->Activate();
        return t;
    }();
    const std::string path = fuzz::WriteFile("in.gam", data, size);
    const bool sound = CheckTreeImage(data, size).empty();

    if (trees->OpenBook(path.c_str())) {
        fuzz::Check(sound, "a book the check refuses was opened");
        for (MoveRecord* node : Nodes(trees->GetBookLineNode(0), 4096))
            BookWeight(node->GetBookComment());
        trees->CloseBook();
    }

    if (!trees->LoadGameTree(path.c_str()))
        return 0;
    fuzz::Check(sound, "a tree the check refuses was loaded");
    std::vector<MoveRecord*> nodes = Nodes(trees->GetLineNode(0), 512);
    std::vector<Board> positions;
    for (MoveRecord* n : nodes)
        positions.push_back(n->board);
    for (MoveRecord* n : nodes) {
        FindOrAddChild(*n, "a7a8", kCodePromoteQueen);
        n->GetComment();
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        fuzz::Check(std::memcmp(&nodes[i]->board, &positions[i], sizeof(Board)) == 0,
                    "adding a move changed another node's position");
    fuzz::Check(trees->WriteTreeFile(), "the tree cannot be written");
    const std::string written = fuzz::ReadFile(fuzz::Folder() + "in.gam");
    fuzz::Check(
        CheckTreeImage(reinterpret_cast<const std::uint8_t*>(written.data()), written.size())
            .empty(),
        "a written tree fails the check");
    return 0;
}
