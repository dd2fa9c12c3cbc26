// The game views' window records across a restart of the real program: the four views opened by
// their View commands leave their frames' places in "winpos.cfg" when the program closes, and
// opened again in the next run each frame stands where its record says (records changed between
// the runs, so that a view left at its default place would fail).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::WaitUntil;

struct View {
    int command;      // its View command
    const char* cls;  // its run-time class
    int record;       // its window record in "winpos.cfg"
    int moved[4];     // the rectangle written into the record before the second run
};

// The moved rectangles keep within each frame's track limits (the clock 140..640 x 56..100, the
// captures 10..300 x 200).
const View kViews[] = {
    {32791, "CMoveListView", 0, {30, 20, 330, 260}},
    {32794, "CVarListView", 1, {60, 40, 300, 300}},
    {32792, "CClockView", 3, {200, 10, 420, 100}},
    {32795, "CCapturesView", 6, {350, 60, 430, 260}},
};

constexpr size_t kRecordBytes = 20, kRecords = 8;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                   uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
}

void SetWord(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

std::string RecordRect(const std::vector<uint8_t>& bytes, int record) {
    const size_t at = kRecordBytes * size_t(record);
    return std::to_string(Word(bytes, at)) + " " + std::to_string(Word(bytes, at + 4)) + " " +
           std::to_string(Word(bytes, at + 8)) + " " + std::to_string(Word(bytes, at + 12));
}

std::string Rect(const int (&r)[4]) {
    return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
           std::to_string(r[3]);
}

// Starts the program, a two-player game and the four views; the frames' places, in kViews order.
std::vector<std::string> OpenViews(e2e::StagedProgram& program, pid_t pid) {
    std::vector<std::string> places;
    EXPECT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("command 61466"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return program.Command("line") == "0 w"; }));
    for (const View& v : kViews) {
        EXPECT_EQ(program.Command("command " + std::to_string(v.command)), "ok");
        EXPECT_TRUE(WaitUntil([&] {
            return program.Command(std::string("frame ") + v.cls).rfind("error", 0) != 0;
        })) << v.cls
            << " did not open";
        places.push_back(program.Command(std::string("frame ") + v.cls));
    }
    return places;
}

void Close(e2e::StagedProgram& program, pid_t pid) {
    // Closing with the game on asks whether to quit: Yes.
    ASSERT_EQ(program.Command("answer 6"), "ok");
    e2e::CloseProgram(program, pid);
}

TEST(ViewRecords, TheGameViewsComeBackAtTheirRecordsAfterARestart) {
    e2e::StagedProgram program;
    const std::string winpos = program.InstallFolder() + "/winpos.cfg";

    pid_t pid = program.Start();
    const std::vector<std::string> first = OpenViews(program, pid);
    ASSERT_FALSE(HasFailure());
    Close(program, pid);
    ASSERT_FALSE(HasFailure());

    // Each frame's place went into its record.
    std::vector<uint8_t> records = ReadFile(winpos);
    ASSERT_EQ(records.size(), kRecordBytes * kRecords);
    for (size_t i = 0; i < std::size(kViews); ++i)
        EXPECT_EQ(RecordRect(records, kViews[i].record), first[i]) << kViews[i].cls;

    // Records set elsewhere while the program is closed are where the views open next time.
    for (const View& v : kViews)
        for (int k = 0; k < 4; ++k)
            SetWord(records, kRecordBytes * size_t(v.record) + 4 * size_t(k), v.moved[k]);
    {
        std::ofstream out(winpos, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size()));
    }
    pid = program.Start();
    const std::vector<std::string> second = OpenViews(program, pid);
    ASSERT_FALSE(HasFailure());
    for (size_t i = 0; i < std::size(kViews); ++i)
        EXPECT_EQ(second[i], Rect(kViews[i].moved)) << kViews[i].cls;
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/view_records.png"),
              "ok");
    Close(program, pid);
}

}  // namespace
