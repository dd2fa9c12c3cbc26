// The current line: the path from the root to the position being played, as word indexes
// into the tree's pool (entry 0 the root, entry i the node after i plies), and the book line,
// the same into the opening book. Both hold 1000 entries; a push past the end is refused.
#pragma once

#include <array>
#include <cstdint>

class NodeLine {
  public:
    static constexpr int kCapacity = 1000;

    // Appends an index; false (and nothing stored) when the line is full.
    bool Push(std::uint32_t index);
    // Drops the last entry (a take-back); false when empty.
    bool Pop();
    void Clear() { count_ = 0; }
    // Cuts the line to `count` entries (jumping back to a position); larger counts are ignored.
    void Truncate(int count);

    int Count() const { return count_; }
    bool IsFull() const { return count_ >= kCapacity; }
    // Entry i, or 0 outside 0..Count()-1.
    std::uint32_t Entry(int i) const;
    std::uint32_t Top() const { return Entry(count_ - 1); }
    // Entry i as stored, also past the count (a taken-back or re-showable node), or 0 outside
    // the line's capacity.
    std::uint32_t StoredEntry(int i) const { return i >= 0 && i < kCapacity ? entries_[i] : 0; }
    // Writes entry i directly (0 <= i < kCapacity) without changing the count; what the line
    // rebuild uses for its terminating 0.
    void SetEntry(int i, std::uint32_t index);
    void SetCount(int count);

  private:
    std::array<std::uint32_t, kCapacity> entries_{};
    int count_ = 0;
};

struct CurrentLine {
    NodeLine line;
    NodeLine bookLine;
    // The count the move list and the game graph have shown.
    int shownCount = 0;

    // Clears the line count and the shown count.
    void ResetLineCounters() {
        line.Clear();
        shownCount = 0;
    }
};
