// The media engine's own messages reach the user as message boxes: a board picture that the
// back buffer cannot take is named in a box, and the program goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;

// Sets the plane count of every ".bmp" member of the archive at `path` to 2. The picture
// still loads, but no 8-bit back buffer can be made in its form.
int SetPlanesOfPictures(const fs::path& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), {});
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, image.data() + at, 4);
        return v;
    };
    int patched = 0;
    const std::uint32_t count = image.size() >= 4 ? u32(0) : 0;
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const std::size_t entry = 4 + 17 * std::size_t(i);
        const std::string name(image.data() + entry + 4);
        const std::uint32_t offset = u32(entry);
        if (name.size() < 4 || name.substr(name.size() - 4) != ".bmp" ||
            offset + 28 > image.size() || image[offset] != 'B' || image[offset + 1] != 'M')
            continue;
        file.seekp(std::streamoff(offset + 26));  // biPlanes, after the 14-byte file header
        const char two[2] = {2, 0};
        file.write(two, 2);
        ++patched;
    }
    return patched;
}

TEST(MediaBoxes, ABoardPictureTheBackBufferRefusesIsNamedInAMessageBox) {
    e2e::StagedProgram program;
    int patched = 0;
    for (const auto& entry : fs::recursive_directory_iterator(program.Root() + "/disc1/sets2d"))
        if (entry.path().extension() == ".bag")
            patched += SetPlanesOfPictures(entry.path());
    ASSERT_GT(patched, 0) << "no board pictures in the staged data";

    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    // The board is made before the window is shown; the box is in the log by now or soon.
    std::vector<std::string> boxes = program.Boxes();
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         boxes.empty() && std::chrono::steady_clock::now() < until; boxes = program.Boxes())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(program.Command("ping"), "pong") << "the program did not go on";
    const bool named = std::any_of(boxes.begin(), boxes.end(), [](const std::string& b) {
        return b.find("Failed to create WinG bitmap. ") != std::string::npos &&
               b.find(" 2,8") != std::string::npos;
    });
    EXPECT_TRUE(named) << "boxes: " << ::testing::PrintToString(boxes) << "\n"
                       << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
}

}  // namespace
