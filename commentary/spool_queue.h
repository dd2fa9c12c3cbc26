// The bounded queue between the commentary's producers and the spool thread.
//
// Any thread may post; only the spool thread takes. The indexes and the count are guarded by the
// application's command lock; waiters sleep on condition variables of that lock, so a take can
// never be lost between a check and a wait, and two producers can never both fill the last slot.
// Neither side ever ends its thread here: both return a status. A stopped queue refuses new
// records, hands out those it still holds, then reports Stopped (the spool thread takes that as
// its stop record).
#pragma once

#include "platform/win/kernel.h"

#include <condition_variable>
#include <cstdint>
#include <memory>

struct MoveRecord;

// One event of the presentation being built. The record owns its text.
struct SpoolRecord {
    enum Kind : uint32_t { kNodeScript = 0, kEvent = 1, kStop = 2 };

    SpoolRecord() = default;
    ~SpoolRecord();
    SpoolRecord(const SpoolRecord&) = delete;
    SpoolRecord& operator=(const SpoolRecord&) = delete;

    // Replaces the text with a copy of `s` (null clears it).
    void SetText(const char* s);

    uint32_t kind = 0;
    uint32_t code = 0;  // the presentation opcode of a kind-1 record
    char* text = nullptr;
    MoveRecord* nodeA = nullptr;        // the position before the ply
    MoveRecord* nodeB = nullptr;        // the position after it, or the book node of kind 0
    MoveRecord* commentNode = nullptr;  // the node that receives comment texts
    uint16_t value = 0;                 // clip number, pause or number
};

enum class SpoolStatus { kOk, kStopped };

class SpoolQueue {
  public:
    static constexpr uint32_t kSlots = 128;

    // Guards its state with `lock` (by default the application's command lock), which must be
    // initialised and outlive the queue.
    SpoolQueue();
    explicit SpoolQueue(CRITICAL_SECTION* lock);
    // Closes the queue and frees the records still queued.
    ~SpoolQueue();
    SpoolQueue(const SpoolQueue&) = delete;
    SpoolQueue& operator=(const SpoolQueue&) = delete;

    // Appends a record, blocking while 128 are queued. Takes ownership in every case: a record
    // refused because the queue is stopped (before or while waiting) is freed and kStopped
    // returned. The caller must not hold the lock.
    SpoolStatus Put(std::unique_ptr<SpoolRecord> record);
    // Takes the oldest record, blocking while the queue is empty and not stopped. After a stop
    // it still hands out what is queued, then returns kStopped with `record` null; after
    // SignalStopped it returns kStopped at once. The caller must not hold the lock.
    SpoolStatus Get(std::unique_ptr<SpoolRecord>& record);
    // The number of queued records, read under the lock.
    uint32_t GetCount() const;

    // Asks the producers to stop: every Put from now on (and one waiting for room) is refused;
    // the consumer drains the queue and then sees kStopped.
    void SignalStop();
    // Tells the consumer to stop at once, leaving queued records in place (Close frees them).
    void SignalStopped();
    // Stops both sides and frees the records still queued.
    void Close();

  private:
    void Lock() const;
    void Unlock() const;

    CRITICAL_SECTION* m_lock;
    mutable std::condition_variable_any m_notFull;
    mutable std::condition_variable_any m_notEmpty;
    SpoolRecord* m_slots[kSlots] = {};
    uint32_t m_putIndex = 0;
    uint32_t m_getIndex = 0;
    uint32_t m_count = 0;
    bool m_stop = false;     // producers refused
    bool m_stopped = false;  // consumer told to stop now
};

// Frees a queue and the records it still holds (CChessApp::DeleteSpoolQueue calls it through
// the flow hooks). The commentary and spool threads must have been stopped and joined first.
void DestroySpoolQueue(SpoolQueue* queue);
// Installs DestroySpoolQueue as the application's way to free its queue.
void InstallSpoolQueueHooks();
