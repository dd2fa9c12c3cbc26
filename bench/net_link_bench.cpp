// The network component's link on loopback: a record's round trip between two connections
// (median and 99th percentile) and one-way records per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "netcomp/net_link.h"

using namespace netcomp;

namespace {

// Two links in one process, joined over loopback. The constructor returns early on failure and
// leaves `ok` false, so a caller must test `ok` before using either link.
struct Pair {
    NetLink host, guest;
    bool ok = false;
    Pair() {
        LinkConfig h;
        h.address = "127.0.0.1";
        h.name = "Host";
        if (!host.Start(h))
            return;
        // The guest copies the host's address and takes its port from LocalPort(), so the host has
        // to be started first.
        LinkConfig g = h;
        g.role = 1;
        g.port = host.LocalPort();
        g.name = "Guest";
        if (!guest.Start(g))
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until &&
               !(host.Status() == 1 && guest.Status() == 1))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The wait above also ends on its 10-second limit, so both states are read again here.
        ok = host.Status() == 1 && guest.Status() == 1;
    }
};

// Polls until a whole record is waiting, yielding between looks, and gives up with false after 10
// seconds. The wait is part of what the callers time.
bool Take(NetLink& link, Record* r) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (link.Peek(kRecordSize) != kRecordSize) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return link.Recv(r->data()) == kRecordSize;
}

// The host sends a record, the guest sends it back.
void BM_RecordRoundTrip(benchmark::State& state) {
    Pair p;
    if (!p.ok) {
        state.SkipWithError("no connection");
        return;
    }
    std::atomic<bool> stop{false};
    // While this thread runs it alone touches the guest link, and the benchmark loop uses only the
    // host.
    std::thread echo([&] {
        Record r{};
        while (!stop) {
            if (p.guest.Peek(kRecordSize) == kRecordSize && p.guest.Recv(r.data()) == kRecordSize)
                p.guest.Send(r.data(), kRecordSize);
            else
                std::this_thread::yield();
        }
    });
    Record r{};
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p.host.Send(r.data(), kRecordSize);
        if (!Take(p.host, &r)) {
            state.SkipWithError("lost a record");
            break;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    // A lost record leaves the loop by `break`, not `return`, so that the thread is still joined;
    // destroying a joinable std::thread ends the process.
    stop = true;
    echo.join();
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        // With 5000 sorted samples this is index 4950, and the median above is index 2500.
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}
BENCHMARK(BM_RecordRoundTrip)->UseRealTime()->Iterations(5000);

// Records one way, as fast as the receiver takes them (the send queue holds 64).
void BM_RecordsPerSecond(benchmark::State& state) {
    Pair p;
    if (!p.ok) {
        state.SkipWithError("no connection");
        return;
    }
    Record r{};
    std::int64_t records = 0;
    for (auto _ : state) {
        // Each batch is drained before the next, so at most 32 records are outstanding, half of
        // what the queue holds.
        for (int i = 0; i < 32; ++i)
            p.host.Send(r.data(), kRecordSize);
        for (int i = 0; i < 32; ++i)
            if (!Take(p.guest, &r)) {
                state.SkipWithError("lost a record");
                return;
            }
        records += 32;
    }
    // kIsRate divides the count by the elapsed time, which UseRealTime makes wall-clock time.
    state.counters["records_per_s"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordsPerSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
