// The game trees of a run: the working tree every move goes into, the opening book, and the
// current line and book line through them. The application object owns one GameTrees and calls
// Activate() once; the program's free functions (TreePtr, GetCurrentNode, ...) then work on it.
//
// Files: the working copy "Working.trw" in the install folder is the mapped pool; the tree's
// name ("unnamed.tre" by default, or the game file the user opened or saved) is where closing
// the tree writes it back. Books (".bk", opponents' ".gam" trees) are mapped read-only unless
// one is being built, when it is the tree itself.
//
// Not thread-safe as a whole: creating, loading and closing trees happen on the game-loop
// thread while the others are idle, as the game flow arranges; adding nodes is safe from any
// thread (the pool's lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/current_line.h"
#include "core/game_tree_file.h"

class SharedBoard;
struct MoveRecord;

class GameTrees {
  public:
    // `shared` gives the position each new tree's root starts from (null: the starting position).
    explicit GameTrees(SharedBoard* shared = nullptr);
    ~GameTrees();  // closes the tree (writing it back) and the book

    // Makes this the program's current tree, book and line.
    void Activate();
    bool IsActive() const;

    // ---- Set-up ----

    // The install folder, ending with a separator; trees and books are found there.
    void SetInstallFolder(const std::string& folder) { installFolder_ = folder; }
    // Total physical memory in bytes; sets the pool size by it.
    std::uint32_t ProbeMemory();
    static std::size_t PoolSizeForMemory(std::uint64_t physicalBytes);
    void SetPoolSize(std::size_t bytes) { poolSize_ = bytes; }
    // How far a pool may grow (the reservation); tests lower it.
    void SetPoolLimit(std::size_t bytes) { poolLimit_ = bytes; }
    std::size_t PoolSize() const { return poolSize_; }
    std::uint32_t PhysicalMemory() const { return physicalMemory_; }

    // ---- The tree ----

    // A new empty tree with one root, named install folder + `name`. False (with a message)
    // when the working file cannot be made.
    bool CreateWorkingTree(const char* name);
    // Writes the tree to its name's file, unmaps and closes it.
    void CloseTree();
    // Writes the used words to the tree name's file (word 2 a copy of word 1).
    bool WriteTreeFile();
    // Whether the tree has a name of the user's: a working file and not "unnamed.tr…".
    bool IsTreeNamed() const;
    // Flushes the pool and copies the working file over the named tree file.
    bool SaveTree();
    // Takes `path` as the tree's name from now on (Save As).
    void SetTreeName(const char* path);
    // The file at `path` becomes the working tree and the line its main line. A damaged file is
    // refused with a message and the current tree stays; false then.
    bool LoadGameTree(const char* path);
    // The line becomes entry 0 and its chain of first children (at most the line's capacity).
    void RebuildLine();

    // ---- The book ----

    // Maps an existing book read-only; its root becomes the book line. A book that is missing
    // or damaged leaves the book closed and says which book it was; false then.
    bool OpenBook(const char* path);
    bool OpenBookIn(const char* folder, const char* name);
    void CloseBook();
    // Starts building the book `name` in the install folder: it becomes the tree (every new
    // node goes into it) with a fresh root. Closing the tree then writes the book.
    bool CreateBook(const char* name);
    // The book file becomes the tree, formatted as an empty pool.
    bool UseBookAsTree();

    // ---- The line ----

    bool PushLineNode(const MoveRecord* node);   // false when the line is full
    bool PushBookNode(std::uint32_t bookIndex);  // false when the line is full
    bool PushBookIndex(const MoveRecord* bookNode);
    MoveRecord* GetCurrentNode() const;  // null when the line is empty
    MoveRecord* GetLineNode(int i) const;
    MoveRecord* GetBookLineNode(int i) const;

    // ---- State ----

    GameTreeFile& Tree() { return tree_; }
    GameTreeFile& Book() { return book_; }
    CurrentLine& Line() { return line_; }
    const CurrentLine& Line() const { return line_; }
    bool IsTreeMapped() const { return treeMapped_; }
    bool IsBookOpen() const { return bookOpen_; }
    const std::string& TreeName() const { return treeName_; }
    const std::string& WorkingPath() const { return workingPath_; }
    const std::string& BookName() const { return bookName_; }

  private:
    std::string InstallPath(const char* name) const;
    bool NewRoot();
    bool MapBookAsTree(const std::string& path);

    SharedBoard* shared_;
    GameTreeFile tree_;
    GameTreeFile book_;
    CurrentLine line_;
    std::string installFolder_;
    std::size_t poolSize_ = 0x40000;
    std::size_t poolLimit_ = kTreeReserveBytes;
    std::uint32_t physicalMemory_ = 0;
    bool treeMapped_ = false;
    bool treeIsOwnFile_ = false;  // the tree is written back into its mapped file (a book)
    bool bookOpen_ = false;
    std::string treeName_;
    std::string workingPath_;
    std::string bookName_;
    std::string bookPath_;
};

// The current line of the active trees.
MoveRecord* GetCurrentNode();
MoveRecord* GetLineNode(int i);
// Material on the current node's position (0 without one).
int GetWhiteMaterial();
int GetBlackMaterial();
