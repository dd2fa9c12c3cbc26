/*
 * Implements a ring of owning raw pointers: Put releases a record into a slot, Get moves it back
 * into a unique_ptr, and Close deletes what is left. Both indexes wrap at kSlots and are equal
 * when the ring is empty and when it is full, so m_count alone tells the two apart.
 */
#include "commentary/spool_queue.h"

#include "core/chess_app.h"
#include "core/game_flow.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

SpoolRecord::~SpoolRecord() {
    std::free(text);
}

void SpoolRecord::SetText(const char* s) {
    std::free(text);
    text = s ? strdup(s) : nullptr;
}

SpoolQueue::SpoolQueue() : SpoolQueue(&TheApp().m_commandLock) {}

SpoolQueue::SpoolQueue(CRITICAL_SECTION* lock) : m_lock(lock) {}

SpoolQueue::~SpoolQueue() {
    Close();
}

void SpoolQueue::Lock() const {
    EnterCriticalSection(m_lock);
}

void SpoolQueue::Unlock() const {
    LeaveCriticalSection(m_lock);
}

// The command lock is a recursive mutex; the condition variables wait on it directly, which is
// sound because neither side calls in while already holding it.
SpoolStatus SpoolQueue::Put(std::unique_ptr<SpoolRecord> record) {
    std::unique_lock<std::recursive_mutex> guard(*m_lock->impl);
    m_notFull.wait(guard, [this] { return m_stop || m_count < kSlots; });
    if (m_stop)
        return SpoolStatus::kStopped;  // the record is freed on return
    m_slots[m_putIndex] = record.release();
    m_putIndex = (m_putIndex + 1) % kSlots;
    // The single consumer can be waiting for a record only while the count is 0, so only the step
    // from 0 to 1 needs a wake-up.
    if (++m_count == 1)
        m_notEmpty.notify_all();
    return SpoolStatus::kOk;
}

SpoolStatus SpoolQueue::Get(std::unique_ptr<SpoolRecord>& record) {
    record.reset();
    std::unique_lock<std::recursive_mutex> guard(*m_lock->impl);
    m_notEmpty.wait(guard, [this] { return m_stopped || m_stop || m_count > 0; });
    // m_stop is not tested here, so records queued before SignalStop are still handed out.
    if (m_stopped || m_count == 0)
        return SpoolStatus::kStopped;
    record.reset(m_slots[m_getIndex]);
    m_slots[m_getIndex] = nullptr;
    m_getIndex = (m_getIndex + 1) % kSlots;
    // The comparison uses the count before the decrement: going from 128 to 127 is the moment
    // blocked producers get room.
    if (m_count-- == kSlots)
        m_notFull.notify_all();
    return SpoolStatus::kOk;
}

uint32_t SpoolQueue::GetCount() const {
    Lock();
    const uint32_t n = m_count;
    Unlock();
    return n;
}

void SpoolQueue::SignalStop() {
    Lock();
    m_stop = true;
    Unlock();
    m_notFull.notify_all();
    m_notEmpty.notify_all();
}

void SpoolQueue::SignalStopped() {
    Lock();
    m_stopped = true;
    Unlock();
    m_notEmpty.notify_all();
}

void SpoolQueue::Close() {
    Lock();
    m_stop = m_stopped = true;
    // The count reaches 0 here, so a second Close, such as the destructor's, deletes nothing
    // twice.
    for (; m_count > 0; --m_count) {
        delete m_slots[m_getIndex];
        m_slots[m_getIndex] = nullptr;
        m_getIndex = (m_getIndex + 1) % kSlots;
    }
    Unlock();
    m_notFull.notify_all();
    m_notEmpty.notify_all();
}

void DestroySpoolQueue(SpoolQueue* queue) {
    delete queue;
}

void InstallSpoolQueueHooks() {
    FlowHooks().deleteSpoolQueue = DestroySpoolQueue;
}
