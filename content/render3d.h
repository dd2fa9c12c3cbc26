// A small software renderer for the perspective and flying sets: headless, no GPU.
//
// Every picture it makes is 8-bit in the palette layout of the 2-D sets (sets2d.h), so the
// same picture fits every board and piece style; the set's palette only colours the ramps.
// The board is ray-cast (its top carries the 2-D board picture of the same design, so a board
// looks alike in both views); pieces are triangle meshes turned from profiles
// (content/pieces3d/), drawn into a z-buffer at 4 x 4 samples a pixel with a key and a fill
// light. Edge pixels are kept or dropped by their coverage and the soft shadow under a piece is
// dithered, so 8-bit sprites with one transparent key show no halo.
//
// Deterministic: one thread a picture, no fused multiply-add (built with -ffp-contract=off),
// own sine and cosine; square roots are exact in IEEE arithmetic.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "content/sets2d.h"

namespace content {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// The renderer's own sine and cosine (radians).
double Sin3D(double a);
double Cos3D(double a);

// A camera round the board. World: squares of 1, the board's centre at the origin, files a..h
// along x from -4 to 4, ranks 1..8 along z from -4 (White's side) to 4, y up.
struct Camera {
    int width = 0, height = 0;
    Vec3 eye, right, up, forward;
    double focal = 0, cx = 0, cy = 0;
    // Screen position (pixels) and depth of a world point.
    bool Project(const Vec3& p, double* sx, double* sy, double* depth = nullptr) const;
    Vec3 RayDirection(double sx, double sy) const;
};

// The cameras of the sets: the fixed view of each 3-D size (5, 9, 12) and the 27 flying
// viewpoints (number 1..27). Names "05", "09", "12", "f01".."f27".
struct CameraPlace {
    std::string name;
    int width, height;
    double elevation, azimuth;  // degrees; azimuth 0 from White, -90 from the a-file side
    int tileSet;                // the size number or viewpoint number
    bool flying;
};
std::vector<CameraPlace> AllCameras3D();
Camera MakeCamera(const CameraPlace& place);

// A ramp's entry for a position 0..1 along it.
BYTE RampIndex3D(int ramp, double t);

// The board's world measures: the frame reaches kFrameReach from the centre.
extern const double kFrameReach3D;

// The board picture of 2-D board index `board2d`, `variant` 0 plain, 1 labelled from White,
// 2 from Black, as seen by the camera.
Picture RenderBoard3D(const Camera& camera, int board2d, int variant);

// The points of the set geometry file and of the marker positions, from the camera.
struct Geometry3D {
    std::array<POINT, 81> grid;     // index row x 9 + column, row 0 rank 8's edge
    std::array<POINT, 64> squares;  // index row x 8 + column: where a piece's base centre is
    std::array<POINT, 4> corners;   // the playing area's outline
    POINT anchor;                   // the board's centre
    std::array<POINT, 64> markers;  // top-left of each marker tile, index file x 8 + rank
};
Geometry3D ComputeGeometry3D(const Camera& camera);
// Marker tile of square (file 0..7, rank 0..7) as the picture shows it.
Picture RenderMarker3D(const Camera& camera, int file, int rank);
// The text of "<set>.dat" and of the marker positions file.
std::string GeometryFileText(const Camera& camera, const Geometry3D& g);
std::string MarkerFileText(const Geometry3D& g);

// A piece model: turned profiles and a few solids, from content/pieces3d/.
struct Triangle {
    Vec3 p[3];
    Vec3 n[3];
};
using Mesh = std::vector<Triangle>;

// The models of content/pieces3d/models.txt (its text): false with an error when malformed or
// when a style of the sheet's table has no model. Loaded once; later calls are cheap.
bool LoadPieceModels(const std::string& text, std::string* error);
// The mesh of (style index of the sheet's table, kind in "prnbkq" order), standing at the
// origin, raised by `lift` squares.
Mesh PieceMesh(int style, int piece, double lift);
// The piece ramps of a style: white (dark, mid, light) then black, as 0xRRGGBB.
std::array<DWORD, 6> PieceColours3D(int style);
// The palette of a 3-D style on a 2-D board design (-1: neutral board).
std::array<DWORD, 256> Palette3D(int style, int board2d);

// The 12 pictures of a style from a camera (kinds in "prnbkq" order, normal then raised), in
// shade codes: 0 transparent, 1 shadow, 2 + ramp position. `offset` per kind is the offset
// table's value: with it, SquareToPoint puts the base centre on the square's point.
struct PieceRenders {
    std::array<Picture, 12> pictures;
    std::array<int, 6> offset{};
};
PieceRenders RenderPieces3D(const Camera& camera, int style);
// A shade-coded picture in a colour's ramp (black: the black pieces' ramp).
Picture ColourPiece(const Picture& shades, bool black, const std::array<DWORD, 256>& palette);

// Cache files of renders.
std::string EncodeRenders(const std::vector<Picture>& pictures, const std::vector<int>& numbers);
bool DecodeRenders(const std::string& bytes, std::vector<Picture>* pictures,
                   std::vector<int>* numbers);

}  // namespace content
