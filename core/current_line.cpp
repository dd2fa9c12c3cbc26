/*
 * Keeps a bounded stack of node indices: pushes and pops move the count, and reads see only the
 * slots below it.
 */
#include "core/current_line.h"

#include "platform/win/debug.h"

bool NodeLine::Push(std::uint32_t index) {
    if (count_ >= kCapacity) {
        OutputDebugString("Line is full: the move is not added to it");
        return false;
    }
    entries_[count_++] = index;
    return true;
}

bool NodeLine::Pop() {
    if (count_ <= 0)
        return false;
    --count_;
    return true;
}

void NodeLine::Truncate(int count) {
    if (count >= 0 && count < count_)
        count_ = count;
}

std::uint32_t NodeLine::Entry(int i) const {
    return i >= 0 && i < count_ ? entries_[i] : 0;
}

// Can write above the count; Entry gives 0 for such a slot until the count covers it.
void NodeLine::SetEntry(int i, std::uint32_t index) {
    if (i >= 0 && i < kCapacity)
        entries_[i] = index;
}

void NodeLine::SetCount(int count) {
    if (count >= 0 && count <= kCapacity)
        count_ = count;
}
