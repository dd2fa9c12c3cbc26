/*
 * Runs the tree, the book and the two lines through them as one unit: pool files are mapped
 * through GameTreeFile, and the lines keep word indexes, not pointers. Creating or loading a
 * working tree first closes the previous one, which writes it back, then maps the new file and
 * restarts the line at its root. A working tree is mapped from a scratch file and written to its
 * name on closing, while a book being built is mapped directly and cut to size. The free functions
 * at the end reach the object that Activate() installed last.
 */
#include "core/game_trees.h"

#include <atomic>
#include <cstring>

#include "core/board.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/memory.h"

namespace {

// Not an owner: the destructor of the active object resets it to null, and the free functions then
// return null or 0.
std::atomic<GameTrees*> activeTrees{nullptr};

// Paths are kept as the platform's 260-character texts: a longer one is cut at 259.
std::string CutPath(std::string path) {
    if (path.size() > 259)
        path.resize(259);
    return path;
}

}  // namespace

GameTrees::GameTrees(SharedBoard* shared) : shared_(shared) {}

GameTrees::~GameTrees() {
    CloseTree();
    CloseBook();
    // Only the active object clears the globals, so destroying another GameTrees leaves the active
    // one's pools installed.
    if (activeTrees.load() == this) {
        activeTrees = nullptr;
        SetCurrentTree(nullptr);
        SetCurrentBook(nullptr);
    }
}

void GameTrees::Activate() {
    activeTrees = this;
    SetCurrentTree(&tree_);
    SetCurrentBook(&book_);
}

bool GameTrees::IsActive() const {
    return activeTrees.load() == this;
}

std::string GameTrees::InstallPath(const char* name) const {
    return CutPath(installFolder_ + (name ? name : ""));
}

// The limits are inclusive and tried in rising order. 16 MB is above 13 MB but not above 17 MB, so
// it gives 0x80000 bytes, a pool of 131072 words.
std::size_t GameTrees::PoolSizeForMemory(std::uint64_t physicalBytes) {
    constexpr std::uint64_t MB = 1048576;
    if (physicalBytes <= 13 * MB)
        return 0x40000;
    if (physicalBytes <= 17 * MB)
        return 0x80000;
    if (physicalBytes <= 21 * MB)
        return 0x100000;
    return 0x200000;
}

std::uint32_t GameTrees::ProbeMemory() {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    physicalMemory_ = status.dwTotalPhys;
    poolSize_ = PoolSizeForMemory(physicalMemory_);
    return physicalMemory_;
}

// ---- The tree -----------------------------------------------------------------------------------

bool GameTrees::NewRoot() {
    // In a freshly formatted pool the first node lands right behind the header, so word 0 and line
    // entry 0 both become 3.
    MoveRecord* root = tree_.AllocMoveRecord();
    if (!root)
        return false;
    root->Init(shared_ ? shared_->Get() : StartingBoard());
    line_.line.Clear();
    line_.line.Push(tree_.IndexOf(root));
    tree_.SetRoot(tree_.IndexOf(root));
    return true;
}

bool GameTrees::CreateWorkingTree(const char* name) {
    // Must come before the names change: closing writes the old tree to the old treeName_ and lets
    // go of Working.trw, which is about to be created anew.
    CloseTree();
    treeName_ = InstallPath(name);
    workingPath_ = InstallPath("Working.trw");
    if (!tree_.Create(workingPath_.c_str(), poolSize_, poolLimit_)) {
        core::ShowMessage(("Can't create the working game file " + workingPath_).c_str());
        return false;
    }
    treeIsOwnFile_ = false;
    if (!NewRoot())
        return false;
    // CloseTree does nothing until this is set, so a working tree that got no root is not written
    // over the named file.
    treeMapped_ = true;
    return true;
}

void GameTrees::CloseTree() {
    if (!treeMapped_)
        return;
    if (treeIsOwnFile_) {
        // A book being built is its own file: mark it written (word 2 a copy of word 1),
        // unmap it and cut it to the words in use, which gives what WriteTreeFile writes.
        const std::uint32_t used = tree_.UsedWords();
        const_cast<std::uint32_t*>(tree_.Words())[2] = used;
        tree_.Flush();
        // A copy, because the path is still needed after Close() has ended the mapping.
        const std::string path = tree_.Path();
        tree_.Close();
        HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            // The used words times four give the file length: a header and one node are 32 words,
            // so 128 bytes. The file has to be unmapped by now, as Windows refuses to shorten a
            // file that has a mapped view.
            SetFilePointer(f, LONG(used * 4), nullptr, FILE_BEGIN);
            SetEndOfFile(f);
            CloseHandle(f);
        }
    } else {
        // Writing reads the mapped words, so it has to precede Close().
        if (!WriteTreeFile())
            win::DebugPrintf("Could not write the game tree to %s", treeName_.c_str());
        tree_.Close();
    }
    treeMapped_ = false;
    treeIsOwnFile_ = false;
}

bool GameTrees::WriteTreeFile() {
    if (!tree_.IsOpen() || treeName_.empty())
        return false;
    // Here the mapped file is itself the destination, so flushing its pages is all the writing
    // needed.
    if (treeIsOwnFile_)
        return tree_.Flush();
    return tree_.WriteTo(treeName_.c_str());
}

bool GameTrees::IsTreeNamed() const {
    return !workingPath_.empty() && treeName_.find("unnamed.tr") == std::string::npos;
}

bool GameTrees::SaveTree() {
    if (!tree_.IsOpen() || !IsTreeNamed())
        return false;
    // The flush comes first so that the copy contains the latest nodes. Unlike WriteTreeFile this
    // copies the whole file, with its free tail and word 2 as a free count; FALSE lets it replace
    // an existing file.
    tree_.Flush();
    return CopyFile(workingPath_.c_str(), treeName_.c_str(), FALSE) != FALSE;
}

void GameTrees::SetTreeName(const char* path) {
    treeName_ = CutPath(path ? path : "");
}

bool GameTrees::LoadGameTree(const char* path) {
    // Check the file before giving up the current tree, so a damaged file costs nothing.
    {
        GameTreeFile probe;
        std::string why;
        if (!probe.OpenReadOnly(path, &why)) {
            core::ShowMessage(
                (std::string("Can't open the game ") + (path ? path : "") + ": " + why + ".")
                    .c_str());
            return false;
        }
    }
    // The probe has left its scope, so its mapping is gone before CloseTree writes, which matters
    // when the current tree is named after the same file. From here on the old tree is given up.
    CloseTree();
    treeName_ = CutPath(path);
    workingPath_ = InstallPath("Working.trw");
    // This reason stands when CopyFile fails, because the || then skips OpenForWriting, which
    // would supply its own.
    std::string why = "the file cannot be copied";
    if (!CopyFile(path, workingPath_.c_str(), FALSE) ||
        !tree_.OpenForWriting(workingPath_.c_str(), poolSize_, &why, poolLimit_)) {
        core::ShowMessage((std::string("Can't open the game ") + path + ": " + why + ".").c_str());
        // The previous tree is already closed, so an empty unnamed one takes its place and the
        // program still has a tree to add moves to.
        CreateWorkingTree("unnamed.tre");
        return false;
    }
    treeMapped_ = true;
    treeIsOwnFile_ = false;
    line_.line.Clear();
    line_.line.Push(tree_.Root());
    RebuildLine();
    return true;
}

// Needs the start node in entry 0. GetFirstChild looks its index up in the current tree, so this
// object must be the active one. With root 3, its first child 32 and that node's first child 61,
// the line becomes 3, 32, 61.
void GameTrees::RebuildLine() {
    NodeLine& line = line_.line;
    if (line.Count() < 1)
        return;
    line.SetCount(1);
    // The file was checked on loading, so the chain has no cycle; the line's capacity bounds it.
    for (MoveRecord* node = tree_.Node(line.Entry(0)); node;) {
        MoveRecord* child = node->GetFirstChild();
        if (!child || !line.Push(tree_.IndexOf(child)))
            break;
        node = child;
    }
    line.SetEntry(line.Count(), 0);  // the terminating 0, as the line keeps it
}

// ---- The book -----------------------------------------------------------------------------------

bool GameTrees::OpenBook(const char* path) {
    CloseBook();
    std::string why;
    if (!book_.OpenReadOnly(path, &why)) {
        core::ShowMessage((std::string("Can't open the opening book ") + (path ? path : "") + ": " +
                           why + ". The game goes on without it.")
                              .c_str());
        return false;
    }
    bookPath_ = CutPath(path);
    line_.bookLine.Clear();
    bookOpen_ = true;
    line_.bookLine.Push(book_.Root());
    return true;
}

bool GameTrees::OpenBookIn(const char* folder, const char* name) {
    return OpenBook(CutPath(std::string(folder ? folder : "") + (name ? name : "")).c_str());
}

void GameTrees::CloseBook() {
    if (!bookOpen_)
        return;
    book_.Close();
    bookOpen_ = false;
}

bool GameTrees::MapBookAsTree(const std::string& path) {
    // Closing first writes back the tree in use; Create then starts the file anew, so an existing
    // book's nodes are dropped.
    CloseTree();
    if (!tree_.Create(path.c_str(), poolSize_, poolLimit_)) {
        core::ShowMessage(("Can't create opening book " + path).c_str());
        CreateWorkingTree("unnamed.tre");
        return false;
    }
    treeMapped_ = true;
    treeIsOwnFile_ = true;
    treeName_ = path;
    return true;
}

bool GameTrees::CreateBook(const char* name) {
    CloseBook();
    bookName_ = name ? name : "";
    bookPath_ = InstallPath(name);
    if (!MapBookAsTree(bookPath_))
        return false;
    return NewRoot();
}

bool GameTrees::UseBookAsTree() {
    if (bookPath_.empty())
        return false;
    // Releases the read-only mapping of the very file that MapBookAsTree is about to recreate. No
    // root is added here, unlike in CreateBook.
    CloseBook();
    return MapBookAsTree(bookPath_);
}

// ---- The line -----------------------------------------------------------------------------------

bool GameTrees::PushLineNode(const MoveRecord* node) {
    // A null node is stored as 0, which no node can have because the header lies there; reading it
    // back gives null.
    return line_.line.Push(node ? tree_.IndexOf(node) : 0);
}

bool GameTrees::PushBookNode(std::uint32_t bookIndex) {
    return line_.bookLine.Push(bookIndex);
}

bool GameTrees::PushBookIndex(const MoveRecord* bookNode) {
    return PushBookNode(bookNode ? book_.IndexOf(bookNode) : 0);
}

MoveRecord* GameTrees::GetCurrentNode() const {
    return line_.line.Count() > 0 ? tree_.Node(line_.line.Top()) : nullptr;
}

MoveRecord* GameTrees::GetLineNode(int i) const {
    // Past the count too: the board undoes a take-back and re-shows the next move from there.
    return tree_.Node(line_.line.StoredEntry(i));
}

MoveRecord* GameTrees::GetBookLineNode(int i) const {
    return book_.Node(line_.bookLine.Entry(i));
}

MoveRecord* GetCurrentNode() {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes the active object in between.
    GameTrees* trees = activeTrees.load();
    return trees ? trees->GetCurrentNode() : nullptr;
}

MoveRecord* GetLineNode(int i) {
    GameTrees* trees = activeTrees.load();
    return trees ? trees->GetLineNode(i) : nullptr;
}

int GetWhiteMaterial() {
    const MoveRecord* node = GetCurrentNode();
    int white = 0;
    if (node)
        CountMaterial(node->board, &white, nullptr);
    return white;
}

int GetBlackMaterial() {
    const MoveRecord* node = GetCurrentNode();
    int black = 0;
    if (node)
        CountMaterial(node->board, nullptr, &black);
    return black;
}
