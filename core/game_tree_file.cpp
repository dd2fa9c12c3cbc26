/*
 * Keeps a game tree in one memory-mapped pool in which nodes and texts refer to each other by
 * 32-bit word index, so the same image works on disk and at any address. The header holds the root
 * index, the next free word and the number of free words; Alloc hands out room from the next free
 * word upwards and grows the mapping when it runs short. Files opened from disk pass
 * CheckTreeImage before they are used. Allocation, closing and saving hold a recursive lock, while
 * the header words are read and written atomically. The free functions at the end act on the
 * current tree or book, and give null or 0 when none is set.
 */
#include "core/game_tree_file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/move_record.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/mapping.h"

namespace {

// These pointers do not own their pools: setting another one closes nothing, and whoever owns a
// pool must clear the pointer before destroying it.
std::atomic<GameTreeFile*> currentTree{nullptr};
std::atomic<GameTreeFile*> currentBook{nullptr};

// Pairs with the release store below: a thread that reads a new header value also sees what was
// written to the pool before that value was stored.
std::uint32_t LoadWord(const std::uint32_t& w) {
    return std::atomic_ref<const std::uint32_t>(w).load(std::memory_order_acquire);
}
void StoreWord(std::uint32_t& w, std::uint32_t v) {
    std::atomic_ref<std::uint32_t>(w).store(v, std::memory_order_release);
}

// Copied byte by byte, so the image need not be aligned for 32-bit access.
std::uint32_t ImageWord(const std::uint8_t* bytes, std::size_t index) {
    std::uint32_t w;
    std::memcpy(&w, bytes + index * 4, 4);
    return w;
}

// Does not return, so Alloc gives null for an empty request or a pool that is not writable, but
// not for lack of room.
[[noreturn]] void PoolExhausted() {
    OutputDebugString("Game tree memory pool exhausted");
    std::abort();
}

}  // namespace

// Returns an empty string for a usable image, otherwise the reason to refuse it. It follows the
// links from the root and reads a node only after its index has been checked.
std::string CheckTreeImage(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kTreeHeaderWords * 4)
        return "the file is too short to be a game tree";
    const std::uint32_t root = ImageWord(bytes, 0);
    const std::uint32_t used = ImageWord(bytes, 1);
    // The used count must also stay below the parent-link bit, or an index could be mistaken for a
    // link back to a parent.
    if (used < kTreeHeaderWords || used >= kParentLinkBit || std::size_t(used) * 4 > size)
        return "its next free word lies past the end of the file";
    auto isNode = [&](std::uint32_t i) {
        // The whole record must fit in the used part. Testing i <= used first keeps the unsigned
        // subtraction from wrapping round.
        return i >= kTreeHeaderWords && i <= used && used - i >= kMoveRecordWords;
    };
    if (!isNode(root))
        return "its root node lies outside the file";
    const std::size_t usedBytes = std::size_t(used) * 4;
    // A text must also end inside the used part, or reading it would run on past the data.
    auto isText = [&](std::uint32_t i) {
        return i >= kTreeHeaderWords && i < used &&
               std::memchr(bytes + std::size_t(i) * 4, 0, usedBytes - std::size_t(i) * 4);
    };

    std::vector<bool> seen(used, false);
    // Each word of the used part belongs to at most one node: adding a move writes a node's
    // link words, which must never land inside another node's position or texts.
    std::vector<bool> taken(used, false);
    auto take = [&](std::uint32_t i) {
        for (std::uint32_t w = i; w < i + kMoveRecordWords; ++w) {
            if (taken[w])
                return false;
            taken[w] = true;
        }
        return true;
    };
    // An explicit stack instead of recursion, so a very long game cannot exhaust the call stack. A
    // node is pushed once at most, because a second visit is refused, and so the walk ends.
    std::vector<std::uint32_t> pending{root};
    seen[root] = true;
    take(root);
    while (!pending.empty()) {
        const std::uint32_t parent = pending.back();
        pending.pop_back();
        const MoveRecord node = DecodeMoveRecord(bytes + std::size_t(parent) * 4);
        if (node.comment && !isText(node.comment))
            return "a comment lies outside the file";
        std::uint32_t child = node.firstChild;
        while (child) {
            if (!isNode(child))
                return "a link points past the end of the file";
            if (seen[child])
                return "its links run in a cycle";
            seen[child] = true;
            if (!take(child))
                return "two of its nodes overlap";
            pending.push_back(child);
            const std::uint32_t next = DecodeMoveRecord(bytes + std::size_t(child) * 4).nextSibling;
            // The last move in a list points back to its parent with the top-level marker bit set.
            // The index under that bit must be the node whose list is being read.
            if (next & kParentLinkBit) {
                if ((next & ~kParentLinkBit) != parent)
                    return "a list of moves ends at the wrong parent";
                break;
            }
            child = next;  // 0 also ends a list
        }
    }
    return {};
}

// ---- GameTreeFile -------------------------------------------------------------------------------

GameTreeFile::GameTreeFile() = default;

GameTreeFile::~GameTreeFile() {
    Close();
}

void GameTreeFile::Adopt(void* base, std::size_t bytes, bool writable, const char* path) {
    base_ = static_cast<std::uint32_t*>(base);
    writable_ = writable;
    path_ = path;
    // A read-only view has no growable mapping to ask for its size, so the size is kept here.
    readOnlyBytes_ = writable ? 0 : bytes;
}

std::size_t GameTreeFile::SizeBytes() const {
    if (!base_)
        return 0;
    return growable_ ? growable_->Size() : readOnlyBytes_;
}

bool GameTreeFile::Create(const char* path, std::size_t poolBytes, std::size_t reserveBytes) {
    Close();
    // Rounded down to whole words: 1003 bytes become 1000. The pool must then hold at least the
    // header and one move record.
    poolBytes &= ~std::size_t(3);
    if (!path || poolBytes < (kTreeHeaderWords + kMoveRecordWords) * 4 || poolBytes > reserveBytes)
        return false;
    // Held locally until the file is open, so a failure leaves this object closed, without a
    // half-made mapping.
    auto mapping = std::make_unique<win::GrowableMapping>();
    if (!mapping->Open(path, CREATE_ALWAYS, poolBytes, reserveBytes))
        return false;
    growable_ = std::move(mapping);
    Adopt(growable_->Base(), poolBytes, true, path);
    Format();
    return true;
}

bool GameTreeFile::OpenForWriting(const char* path, std::size_t poolBytes, std::string* why,
                                  std::size_t reserveBytes) {
    Close();
    auto mapping = std::make_unique<win::GrowableMapping>();
    if (!path || !mapping->Open(path, OPEN_EXISTING, poolBytes & ~std::size_t(3), reserveBytes)) {
        // The error code is read straight after the failed call, before another system call can
        // change it.
        if (why)
            *why = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? "the file is too large"
                                                             : "the file cannot be opened";
        return false;
    }
    // Checked before the mapping is adopted, so a refused file leaves the object closed; the local
    // mapping is released on return.
    const std::string problem =
        CheckTreeImage(static_cast<const std::uint8_t*>(mapping->Base()), mapping->Size());
    if (!problem.empty()) {
        if (why)
            *why = problem;
        return false;
    }
    growable_ = std::move(mapping);
    Adopt(growable_->Base(), growable_->Size(), true, path);
    // The free count is worked out from the mapped size, not taken from the file, because the
    // mapping can be larger than the saved image. With 1000 words mapped and 300 used it becomes
    // 700.
    StoreWord(base_[2], std::uint32_t(SizeBytes() / 4) - UsedWords());
    return true;
}

bool GameTreeFile::OpenReadOnly(const char* path, std::string* why) {
    Close();
    // Each handle goes into its member as soon as it exists, so Close can release whatever was
    // opened before the failure.
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        Close();
        return false;
    };
    file_ = path ? CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)
                 : INVALID_HANDLE_VALUE;
    if (file_ == INVALID_HANDLE_VALUE) {
        file_ = nullptr;
        return fail("the file cannot be opened");
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file_, &high);
    // The size comes in two halves: high 1 and low 0 mean 4 GiB, which the low half alone would
    // report as 0.
    const std::uint64_t bytes = (std::uint64_t(high) << 32) | low;
    if (bytes < kTreeHeaderWords * 4)
        return fail("the file is too short to be a game tree");
    if (bytes >= kTreeReserveBytes)
        return fail("the file is too large");
    mapping_ = CreateFileMapping(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* view = mapping_ ? MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view)
        return fail("the file cannot be mapped");
    Adopt(view, std::size_t(bytes), false, path);
    const std::string problem =
        CheckTreeImage(reinterpret_cast<const std::uint8_t*>(base_), std::size_t(bytes));
    if (!problem.empty())
        return fail(problem);
    return true;
}

// A read-only tree has nothing to write back, so it reports success as long as it is open.
bool GameTreeFile::Flush() {
    if (growable_)
        return growable_->Flush() != FALSE;
    return base_ != nullptr;
}

// Pointers to nodes and texts become invalid here. The view goes before its mapping and the
// mapping before the file. When nothing is open the tests fail and the fields are just reset, so
// the opening methods can call this first.
void GameTreeFile::Close() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (growable_) {
        growable_->Close();
        growable_.reset();
    }
    if (base_ && !writable_)
        UnmapViewOfFile(base_);
    if (mapping_)
        CloseHandle(mapping_);
    if (file_)
        CloseHandle(file_);
    mapping_ = file_ = nullptr;
    base_ = nullptr;
    writable_ = false;
    readOnlyBytes_ = 0;
    path_.clear();
}

// Empties the pool by resetting the header; root 0 means no root. Old contents stay in memory,
// which does no harm because Alloc clears each piece it hands out.
void GameTreeFile::Format() {
    if (!writable_)
        return;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    StoreWord(base_[0], 0);
    StoreWord(base_[1], kTreeHeaderWords);
    StoreWord(base_[2], std::uint32_t(SizeBytes() / 4) - kTreeHeaderWords);
}

// Doubles the pool, or takes what is needed if that is more, up to the reserved size. With 1000
// bytes, 240 words used and 20 needed, it wants 1040 bytes and asks for 2000. The caller must hold
// the lock. base_ is not read again, so the mapping has to grow in place, and node pointers stay
// valid.
bool GameTreeFile::Grow(std::uint32_t neededWords) {
    const std::size_t size = growable_->Size();
    const std::size_t want = std::size_t(UsedWords() + neededWords) * 4;
    std::size_t target = size * 2 > want ? size * 2 : want;
    if (target > growable_->ReservedBytes())
        target = growable_->ReservedBytes();
    if (target < want || !growable_->Grow(target))
        return false;
    const std::size_t added = (growable_->Size() - size) / 4;
    StoreWord(base_[2], FreeWords() + std::uint32_t(added));
    win::DebugPrintf("Game tree pool grown to %zu bytes", growable_->Size());
    return true;
}

// Requests are rounded up to whole words, so 5 bytes take 2 words. Nothing is ever given back
// singly; the room is reclaimed when the pool is formatted or closed.
void* GameTreeFile::Alloc(std::size_t bytes) {
    if (bytes == 0 || !writable_)
        return nullptr;
    if (bytes > kTreeReserveBytes)
        PoolExhausted();
    const std::uint32_t w = std::uint32_t((bytes + 3) / 4);
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Compared as signed numbers, so a free count that has dropped below zero also leads to growth
    // instead of looking huge.
    if (std::int32_t(FreeWords()) < std::int32_t(w) && !Grow(w))
        PoolExhausted();
    const std::uint32_t at = UsedWords();
    // Cleared before the next free word moves past it, so a reader who sees the new limit finds
    // zeros there, which stand for no link and no comment.
    std::memset(base_ + at, 0, std::size_t(w) * 4);
    StoreWord(base_[2], FreeWords() - w);
    StoreWord(base_[1], at + w);
    return base_ + at;
}

MoveRecord* GameTreeFile::AllocMoveRecord() {
    return static_cast<MoveRecord*>(Alloc(kMoveRecordBytes));
}

char* GameTreeFile::AllocText(const char* text) {
    // The ending null is stored too: "abc" takes 4 bytes, one word. A null text gets one cleared
    // word, which reads as an empty string.
    const std::size_t n = text ? std::strlen(text) + 1 : 1;
    char* room = static_cast<char*>(Alloc(n));
    if (room && text)
        std::memcpy(room, text, n);
    return room;
}

std::uint32_t GameTreeFile::Root() const {
    return base_ ? LoadWord(base_[0]) : 0;
}

void GameTreeFile::SetRoot(std::uint32_t index) {
    if (writable_)
        StoreWord(base_[0], index);
}

std::uint32_t GameTreeFile::UsedWords() const {
    return base_ ? LoadWord(base_[1]) : 0;
}

std::uint32_t GameTreeFile::FreeWords() const {
    return base_ ? LoadWord(base_[2]) : 0;
}

// Gives null unless a whole record fits in the used part. Index 0 lies in the header and is
// refused too, so a missing link turns into a null pointer.
MoveRecord* GameTreeFile::Node(std::uint32_t index) const {
    const std::uint32_t used = UsedWords();
    if (index < kTreeHeaderWords || index > used || used - index < kMoveRecordWords)
        return nullptr;
    return reinterpret_cast<MoveRecord*>(base_ + index);
}

const char* GameTreeFile::Text(std::uint32_t index) const {
    const std::uint32_t used = UsedWords();
    if (index < kTreeHeaderWords || index >= used)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(base_ + index);
    const std::size_t room = std::size_t(used - index) * 4;
    return std::memchr(text, 0, room) ? text : nullptr;
}

// Turns a pointer into a word index, rounding down to the word it lies in. A pointer outside the
// mapped pool gives 0, the same value as no link.
std::uint32_t GameTreeFile::IndexOf(const void* p) const {
    const auto* at = static_cast<const std::uint8_t*>(p);
    const auto* start = reinterpret_cast<const std::uint8_t*>(base_);
    if (!base_ || at < start || at >= start + SizeBytes())
        return 0;
    return std::uint32_t((at - start) / 4);
}

bool GameTreeFile::WriteTo(const char* path) const {
    if (!base_ || !path)
        return false;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const std::uint32_t used = UsedWords();
    // The saved file ends right after the used words, leaving out the unused room. OpenForWriting
    // works out the free count again.
    const std::uint32_t header[kTreeHeaderWords] = {Root(), used, used};
    HANDLE f =
        CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    const DWORD bodyBytes = DWORD((used - kTreeHeaderWords) * 4);
    DWORD written = 0, bodyWritten = 0;
    bool ok = WriteFile(f, header, sizeof header, &written, nullptr) && written == sizeof header &&
              WriteFile(f, base_ + kTreeHeaderWords, bodyBytes, &bodyWritten, nullptr) &&
              bodyWritten == bodyBytes;
    // OPEN_ALWAYS keeps the contents of an existing file, so the rest of a longer old one is cut
    // off here.
    ok = ok && SetEndOfFile(f);
    CloseHandle(f);
    return ok;
}

// ---- The program's pools ------------------------------------------------------------------------

GameTreeFile* CurrentTree() {
    return currentTree.load();
}
GameTreeFile* CurrentBook() {
    return currentBook.load();
}
void SetCurrentTree(GameTreeFile* tree) {
    currentTree = tree;
}
void SetCurrentBook(GameTreeFile* book) {
    currentBook = book;
}

void* TreeAlloc(std::size_t bytes) {
    GameTreeFile* tree = CurrentTree();
    return tree ? tree->Alloc(bytes) : nullptr;
}

MoveRecord* AllocMoveRecord() {
    GameTreeFile* tree = CurrentTree();
    return tree ? tree->AllocMoveRecord() : nullptr;
}

std::uint32_t TreeIndex(const void* p) {
    GameTreeFile* tree = CurrentTree();
    return tree ? tree->IndexOf(p) : 0;
}

MoveRecord* TreePtr(std::uint32_t index) {
    GameTreeFile* tree = CurrentTree();
    return tree ? tree->Node(index) : nullptr;
}

std::uint32_t BookIndex(const void* p) {
    GameTreeFile* book = CurrentBook();
    return book ? book->IndexOf(p) : 0;
}

MoveRecord* BookPtr(std::uint32_t index) {
    GameTreeFile* book = CurrentBook();
    return book ? book->Node(index) : nullptr;
}

// Looks up a move under the parent and adds it if it is new. Four characters count, two squares:
// "e7e8q" is looked up as "e7e8". An existing child comes back unchanged, with code unused. The
// parent must lie in the current tree, since the new node is allocated there.
MoveRecord* FindOrAddChild(MoveRecord& parent, const char* text, int code) {
    GameTreeFile* tree = CurrentTree();
    if (!tree || !text || std::strlen(text) < 4 || SquareIndex(text[0], text[1]) < 0 ||
        SquareIndex(text[2], text[3]) < 0)
        return nullptr;
    // Held from the search to the linking, so two threads cannot both miss the move and add it
    // twice. AllocMoveRecord takes the same lock again, which is why it has to be recursive.
    std::lock_guard<std::recursive_mutex> hold(tree->Lock());
    char move[5] = {text[0], text[1], text[2], text[3], 0};
    if (MoveRecord* child = parent.FindChild(move))
        return child;
    MoveRecord* node = tree->AllocMoveRecord();
    if (!node)
        return nullptr;
    node->InitFromMove(move, parent, code);
    node->LinkToParent(parent);
    return node;
}

bool WriteGameTree(const GameTreeFile& tree, const char* path) {
    return tree.WriteTo(path);
}
