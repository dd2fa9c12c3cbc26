// The game-tree file and its node pool.
//
// A game tree is a file of little-endian 32-bit words, mapped read-write and used as a pool:
//   word 0  the root node's word index
//   word 1  the next free word (the words in use, header included; 3 when empty)
//   word 2  free words left in the pool; in a written file a copy of word 1 (loaders set it)
//   word 3… nodes (MoveRecord, 29 words) and zero-terminated comment texts padded to words,
//           in the order allocated. Nothing is freed; nodes refer to each other by word index.
//
// The pool grows in place: the mapping reserves address space up to a limit once and lengthens
// the file beneath its fixed base when the pool runs out, so every MoveRecord* handed out stays
// valid for the mapping's life. Only when the reservation is spent does allocation end the
// program ("Game tree memory pool exhausted").
//
// Allocation and linking take the pool's lock (Lock()); the game-loop, GUI and spool threads
// all add nodes and comments. Reading nodes takes no lock: links are stored with release order
// after the node is complete, so a reader sees either the old list or the whole new node.
//
// A tree file read from disk is outside input: every open checks it (CheckTreeImage) before
// any node is used, and a bad file is refused with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/file_mapping.h"
#include "platform/win/types.h"

struct MoveRecord;

constexpr std::uint32_t kTreeHeaderWords = 3;
// Address space reserved for a growing pool: far beyond any game, and small enough that every
// word index and word count stays below 2^31 (the parent-link bit).
constexpr std::size_t kTreeReserveBytes = std::size_t(1) << 30;

// Checks the image of a tree file (`size` bytes; word 2 is not read): the next-free word within
// the image, the root a whole node below it, every node reachable from the root, its links and
// its comment index inside the used words, each sibling list ending at its own parent, no
// node reached twice (which catches cycles) and no two nodes sharing a word. Returns "" when
// sound, else the reason.
std::string CheckTreeImage(const std::uint8_t* bytes, std::size_t size);

class GameTreeFile {
  public:
    GameTreeFile();
    ~GameTreeFile();  // Close(); never writes the file
    GameTreeFile(const GameTreeFile&) = delete;
    GameTreeFile& operator=(const GameTreeFile&) = delete;

    // ---- Mapping ----

    // Creates the file anew at `poolBytes`, able to grow to `reserveBytes`, and formats it as
    // an empty pool. False (with the platform's last error) when it cannot be created.
    bool Create(const char* path, std::size_t poolBytes,
                std::size_t reserveBytes = kTreeReserveBytes);
    // Maps an existing tree file read-write, at least `poolBytes` long, and sets word 2 to the
    // free words after the words in use. A file that fails the check is refused with `*why`.
    bool OpenForWriting(const char* path, std::size_t poolBytes, std::string* why,
                        std::size_t reserveBytes = kTreeReserveBytes);
    // Maps an existing tree file read-only at its own size (a book that is only read).
    bool OpenReadOnly(const char* path, std::string* why);
    // Writes changed pages out to the file.
    bool Flush();
    // Unmaps and closes. Pointers into the pool die here.
    void Close();

    bool IsOpen() const { return base_ != nullptr; }
    bool IsWritable() const { return writable_; }
    const std::string& Path() const { return path_; }
    std::size_t SizeBytes() const;

    // ---- Pool ----

    // Word 0 := 0, word 1 := 3, word 2 := the pool's words - 3.
    void Format();
    // Zero-filled room for (bytes + 3) / 4 words; null for 0 bytes or a read-only pool. Grows
    // the file when the pool is full; ends the program when the reservation is spent.
    void* Alloc(std::size_t bytes);
    MoveRecord* AllocMoveRecord();
    // A copy of `text` in the pool (a comment), or null for a read-only pool.
    char* AllocText(const char* text);

    std::uint32_t Root() const;
    void SetRoot(std::uint32_t index);
    std::uint32_t UsedWords() const;  // word 1
    std::uint32_t FreeWords() const;  // word 2

    // The node at a word index, or null when it does not lie wholly inside the used words.
    MoveRecord* Node(std::uint32_t index) const;
    // The zero-terminated text at a word index, or null when it is not inside the used words.
    const char* Text(std::uint32_t index) const;
    // Word index of an address in the pool; 0 for one outside it.
    std::uint32_t IndexOf(const void* p) const;
    const std::uint32_t* Words() const { return base_; }

    // Writes the used words to `path` as a tree file (word 2 a copy of word 1). The pool is not
    // changed, so it may be called while other threads allocate.
    bool WriteTo(const char* path) const;

    std::recursive_mutex& Lock() const { return lock_; }

  private:
    bool Grow(std::uint32_t neededWords);
    void Adopt(void* base, std::size_t bytes, bool writable, const char* path);

    mutable std::recursive_mutex lock_;
    std::uint32_t* base_ = nullptr;
    bool writable_ = false;
    std::string path_;
    std::unique_ptr<win::GrowableMapping> growable_;  // writable pools
    HANDLE file_ = nullptr;                           // read-only pools
    HANDLE mapping_ = nullptr;
    std::size_t readOnlyBytes_ = 0;
};

// The pools the program works in: the current tree (every new node goes there) and the opening
// book. The owner of the trees installs them; a tool may install a pool of its own.
GameTreeFile* CurrentTree();
GameTreeFile* CurrentBook();
void SetCurrentTree(GameTreeFile* tree);
void SetCurrentBook(GameTreeFile* book);

// The current tree's pool as the program calls it.
void* TreeAlloc(std::size_t bytes);
MoveRecord* AllocMoveRecord();
std::uint32_t TreeIndex(const void* p);
MoveRecord* TreePtr(std::uint32_t index);  // null outside the used words
std::uint32_t BookIndex(const void* p);
MoveRecord* BookPtr(std::uint32_t index);
// The parent's child with that move, else a new node from the move, the parent and the code
// (MoveRecord::InitFromMove) linked as its last child; null when the text names no two squares
// or there is no current tree. Finding and adding happen under the pool's lock, so two threads
// adding the same move make one node.
MoveRecord* FindOrAddChild(MoveRecord& parent, const char* text, int code);

// Writes a pool as a tree file: what the data generator calls for the opening trees and books.
bool WriteGameTree(const GameTreeFile& tree, const char* path);
