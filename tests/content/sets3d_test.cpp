// The 3-D renderer's own pieces: its sine, its model sources, the offset file it writes and
// the cameras' fit of the board.
#include "content/sets3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/generator.h"

namespace {

using namespace content;

TEST(Render3D, OwnSineAndCosineAgreeWithTheLibrary) {
    // The range is a little over three full turns each way, so negative angles and angles far
    // outside one turn are compared too.
    for (double a = -20; a <= 20; a += 0.37) {
        EXPECT_NEAR(Sin3D(a), std::sin(a), 1e-12) << a;
        EXPECT_NEAR(Cos3D(a), std::cos(a), 1e-12) << a;
    }
}

TEST(Render3D, ModelSourcesAreCheckedForEveryStyle) {
    std::string text, error;
    ASSERT_TRUE(ReadFile(std::string(KESTRIX_CONTENT_SOURCE) + "/pieces3d/models.txt", &text));
    EXPECT_TRUE(LoadPieceModels(text, &error)) << error;
    // PieceMesh is given only numbers, so the models text has to go through LoadPieceModels first.
    for (int style = 0; style < 11; ++style)
        for (int piece = 0; piece < 6; ++piece)
            EXPECT_GT(PieceMesh(style, piece, 0).size(), 20u) << style << " " << piece;
}

TEST(Render3D, OffsetFileHoldsSixTablesInFileOrder) {
    // "prnbkq": pawn 1, rook 2, knight 3, bishop 4, king 5, queen 6.
    const std::string text = OffsetFileText({1, 2, 3, 4, 5, 6});
    std::vector<int> firsts;
    std::size_t at = 0;
    int rows = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        // Comments and empty lines are skipped above, so rows counts data lines only. Rows 0, 8,
        // 16, 24, 32 and 40 open the six tables of eight, and stoi takes just the leading number
        // of each.
        if (rows++ % 8 == 0)
            firsts.push_back(std::stoi(line));
    }
    EXPECT_EQ(rows, 48);
    // bishop, king, knight, queen, pawn, rook.
    EXPECT_EQ(firsts, (std::vector<int>{4, 5, 3, 6, 1, 2}));
}

TEST(Render3D, EveryCameraShowsTheWholeBoardAndRendersTheSameTwice) {
    for (const CameraPlace& spec : AllCameras3D()) {
        const Camera camera = MakeCamera(spec);
        const Geometry3D g = ComputeGeometry3D(camera);
        // The bounds are strict: a grid point on the picture's very edge fails as well.
        for (const POINT& p : g.grid) {
            EXPECT_GT(p.x, 0) << spec.name;
            EXPECT_GT(p.y, 0) << spec.name;
            EXPECT_LT(p.x, spec.width) << spec.name;
            EXPECT_LT(p.y, spec.height) << spec.name;
        }
    }
    // One camera is enough for the repeat. Both pictures are drawn in the same process, so
    // anything the first rendering left behind that changed the second would show as a pixel
    // difference.
    const Camera camera = MakeCamera(AllCameras3D()[3]);
    EXPECT_EQ(RenderBoard3D(camera, 11, 1).pixels, RenderBoard3D(camera, 11, 1).pixels);
}

}  // namespace
