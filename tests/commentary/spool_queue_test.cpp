// The spool queue: order across the wrap, blocking when full, two producers and a consumer
// under stress, and a stop that ends both sides.
#include "commentary/spool_queue.h"

#include "core/chess_app.h"
#include "core/game_flow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class SpoolQueueTest : public ::testing::Test {
  protected:
    void SetUp() override { InitializeCriticalSection(&lock); }
    void TearDown() override { DeleteCriticalSection(&lock); }

    static std::unique_ptr<SpoolRecord> Record(uint16_t value, const char* text = nullptr) {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kEvent;
        r->value = value;
        r->SetText(text);
        return r;
    }

    // Waits (generously) until `done` holds; returns whether it did.
    template <class F>
    static bool WaitFor(F done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    CRITICAL_SECTION lock{};
};

TEST_F(SpoolQueueTest, RecordsComeOutInOrderAcrossTheWrap) {
    SpoolQueue q(&lock);
    uint16_t next = 0, expected = 0;
    // 300 records through a ring of 128, never more than 100 queued: the indexes wrap twice.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(q.Put(Record(next++, "e2e4")), SpoolStatus::kOk);
        EXPECT_EQ(q.GetCount(), 100u);
        for (int i = 0; i < 100; ++i) {
            std::unique_ptr<SpoolRecord> r;
            ASSERT_EQ(q.Get(r), SpoolStatus::kOk);
            ASSERT_EQ(r->value, expected++);
            EXPECT_STREQ(r->text, "e2e4");
        }
    }
    EXPECT_EQ(q.GetCount(), 0u);
}

TEST_F(SpoolQueueTest, The129thPutBlocksUntilAGet) {
    SpoolQueue q(&lock);
    for (uint16_t i = 0; i < 128; ++i)
        ASSERT_EQ(q.Put(Record(i)), SpoolStatus::kOk);
    std::atomic<bool> posted{false};
    std::thread producer([&] {
        EXPECT_EQ(q.Put(Record(128)), SpoolStatus::kOk);
        posted = true;
    });
    std::this_thread::sleep_for(100ms);  // room to overrun, if it could
    EXPECT_FALSE(posted);
    EXPECT_EQ(q.GetCount(), 128u);
    std::unique_ptr<SpoolRecord> r;
    ASSERT_EQ(q.Get(r), SpoolStatus::kOk);
    EXPECT_EQ(r->value, 0);
    EXPECT_TRUE(WaitFor([&] { return posted.load(); }));
    producer.join();
    EXPECT_EQ(q.GetCount(), 128u);
    for (uint16_t i = 1; i <= 128; ++i) {
        ASSERT_EQ(q.Get(r), SpoolStatus::kOk);
        EXPECT_EQ(r->value, i);  // nothing overwritten
    }
}

TEST_F(SpoolQueueTest, TwoProducersAndAConsumerLoseAndRepeatNothing) {
    SpoolQueue q(&lock);
    constexpr int kEach = 20000;
    std::atomic<uint32_t> highest{0};
    auto produce = [&](uint16_t base) {
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(q.Put(Record(uint16_t(base + i % 10000), "x")), SpoolStatus::kOk);
            const uint32_t n = q.GetCount();
            uint32_t h = highest;
            while (n > h && !highest.compare_exchange_weak(h, n)) {
            }
        }
    };
    std::vector<int> seen(2 * 10000, 0);
    std::vector<int> lastOf(2, -1);
    bool ordered = true;
    std::thread consumer([&] {
        for (int i = 0; i < 2 * kEach; ++i) {
            std::unique_ptr<SpoolRecord> r;
            ASSERT_EQ(q.Get(r), SpoolStatus::kOk);
            const int producer = r->value >= 10000 ? 1 : 0;
            const int k = r->value - producer * 10000;
            ++seen[r->value];
            // Each producer's records keep their order (k runs 0..9999 twice).
            if (k != (lastOf[producer] + 1) % 10000)
                ordered = false;
            lastOf[producer] = k;
        }
    });
    std::thread a(produce, uint16_t(0)), b(produce, uint16_t(10000));
    a.join();
    b.join();
    consumer.join();
    EXPECT_TRUE(ordered);
    for (int v : seen)
        ASSERT_EQ(v, 2);  // each value posted twice, every one taken exactly so
    EXPECT_LE(highest.load(), 128u);
    EXPECT_EQ(q.GetCount(), 0u);
}

TEST_F(SpoolQueueTest, AStopEndsBothSides) {
    SpoolQueue q(&lock);
    for (uint16_t i = 0; i < 128; ++i)
        ASSERT_EQ(q.Put(Record(i)), SpoolStatus::kOk);
    std::atomic<int> producerStatus{-1};
    std::thread producer([&] { producerStatus = int(q.Put(Record(999))); });
    std::this_thread::sleep_for(50ms);
    q.SignalStop();
    ASSERT_TRUE(WaitFor([&] { return producerStatus.load() >= 0; }));
    producer.join();
    EXPECT_EQ(producerStatus.load(), int(SpoolStatus::kStopped));  // woken, refused
    EXPECT_EQ(q.Put(Record(1000)), SpoolStatus::kStopped);         // refused at once

    // The consumer still gets what the queue holds, then the stop.
    std::unique_ptr<SpoolRecord> r;
    for (uint16_t i = 0; i < 128; ++i) {
        ASSERT_EQ(q.Get(r), SpoolStatus::kOk);
        EXPECT_EQ(r->value, i);
    }
    EXPECT_EQ(q.Get(r), SpoolStatus::kStopped);
    EXPECT_EQ(r, nullptr);
}

TEST_F(SpoolQueueTest, AStopWakesAWaitingConsumer) {
    SpoolQueue q(&lock);
    std::atomic<int> status{-1};
    std::thread consumer([&] {
        std::unique_ptr<SpoolRecord> r;
        status = int(q.Get(r));
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(status.load(), -1);
    q.SignalStop();
    ASSERT_TRUE(WaitFor([&] { return status.load() >= 0; }));
    consumer.join();
    EXPECT_EQ(status.load(), int(SpoolStatus::kStopped));
}

TEST_F(SpoolQueueTest, SignalStoppedEndsTheConsumerAndCloseFreesWhatIsLeft) {
    auto* q = new SpoolQueue(&lock);
    for (uint16_t i = 0; i < 5; ++i)
        ASSERT_EQ(q->Put(Record(i, "left over")), SpoolStatus::kOk);
    q->SignalStopped();
    std::unique_ptr<SpoolRecord> r;
    EXPECT_EQ(q->Get(r), SpoolStatus::kStopped);
    EXPECT_EQ(q->GetCount(), 5u);
    DestroySpoolQueue(q);  // frees the five records (the sanitizer build checks for leaks)
}

// The application frees its queue, and what it still holds, through the installed hook.
TEST_F(SpoolQueueTest, TheApplicationFreesItsQueueAndItsLeftovers) {
    CChessApp app;
    InstallSpoolQueueHooks();
    app.m_pSpoolQueue = new SpoolQueue(&lock);
    ASSERT_EQ(app.m_pSpoolQueue->Put(Record(1, "a second stop, never taken")), SpoolStatus::kOk);
    app.DeleteSpoolQueue();
    EXPECT_EQ(app.m_pSpoolQueue, nullptr);
    app.DeleteSpoolQueue();  // nothing left to free
    FlowHooks().deleteSpoolQueue = nullptr;
}

}  // namespace
