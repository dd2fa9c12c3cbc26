/*
 * Draws perspective boards by casting rays and pieces by rasterising triangle models, both into
 * palette pictures. MakeCamera turns a CameraPlace into a Camera, and boards, markers, geometry
 * points and pieces rendered with the same camera line up. Piece models sit in one process-wide
 * table that LoadPieceModels fills once; until then PieceMesh returns nothing and the colours are
 * zero. Pieces are first rendered as neutral shade codes, which ColourPiece maps onto one side's
 * ramp. EncodeRenders and DecodeRenders carry such pictures to and from a byte string.
 */
#include "content/render3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "board/board_sets.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Mul(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by its length.
Vec3 Normalize(Vec3 a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? Mul(a, 1 / l) : a;
}
double Radians(double degrees) {
    return degrees * kPi / 180;
}
// Rounds halves upwards for negative numbers too: 2.5 gives 3 and -2.5 gives -2. A plain cast
// would round towards zero.
int Round(double v) {
    return int(std::floor(v + 0.5));
}

// The 4 x 4 ordered dither thresholds.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Fills a ramp in two straight pieces, dark to mid and mid to light, so its ends are exactly
// `dark` and `light`. A quarter of the way up lies halfway between dark and mid. Channels are
// mixed one at a time, since mixing the packed value would spill from one colour into the next.
void FillRamp3D(std::array<DWORD, 256>& pal, int first, DWORD dark, DWORD mid, DWORD light) {
    auto channel = [](DWORD c, int shift) { return double((c >> shift) & 0xFF); };
    for (int i = 0; i < kRampLength; ++i) {
        const double t = double(i) / (kRampLength - 1);
        const DWORD a = t < 0.5 ? dark : mid, b = t < 0.5 ? mid : light;
        const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
        DWORD c = 0;
        for (int shift : {16, 8, 0})
            c |=
                DWORD(std::clamp(
                    Round(channel(a, shift) + (channel(b, shift) - channel(a, shift)) * u), 0, 255))
                << shift;
        pal[first + i] = c;
    }
}

// ---- The models ---------------------------------------------------------------------------------

enum class Solid { kLathe, kSphere, kEllipsoid, kBox, kRing, kMerlons };
// ParseModels checks the count of values for the kind of solid, so PieceMesh can index them
// without a test.
struct Primitive {
    Solid solid;
    std::vector<double> values;  // the numbers of the line, in order
};
// The colours are dark, mid and light for White, then the same three for Black, as Palette3D reads
// them.
struct StyleModel {
    std::string family;
    int segments = 24;
    double height = 1, width = 1;
    std::array<DWORD, 6> colours{};
};
// A family holds six lists of solids, indexed by piece in the order pawn, rook, knight, bishop,
// king, queen.
struct Models {
    bool loaded = false;
    std::map<std::string, std::array<std::vector<Primitive>, 6>> families;
    std::array<StyleModel, 11> styles;
};
Models& TheModels() {
    static Models models;
    return models;
}
// Held while the table is loaded. PieceMesh and PieceColours3D read the table without it, so
// loading has to be finished before rendering begins.
std::mutex& ModelsLock() {
    static std::mutex lock;
    return lock;
}

// Splits at blanks, tabs and commas and skips empty tokens, so "1, 2" gives two numbers. The added
// blank flushes the last token.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> v;
    std::string token;
    for (char ch : text + " ") {
        if (ch == ' ' || ch == ',' || ch == '\t') {
            if (!token.empty())
                v.push_back(std::strtod(token.c_str(), nullptr));
            token.clear();
        } else {
            token += ch;
        }
    }
    return v;
}

// The order of the corners carries no meaning, since Rasterize accepts both directions; what
// counts for the shading is the normal given with each corner.
void Emit(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc) {
    mesh.push_back(Triangle{{a, b, c}, {na, nb, nc}});
}

// Width scales both horizontal axes and height the vertical one. The lift is added after scaling,
// so a raised piece rises equally far in every style.
struct Place {
    double height, width, lift;
    Vec3 At(double x, double y, double z) const {
        return {x * width, y * height + lift, z * width};
    }
};

// The values are pairs of radius and height, listed from the bottom up. Two neighbouring points
// make one band of `segments` quads. With fewer than 12 segments the sides are shaded as flat
// faces, otherwise as a smooth round.
void AddLathe(Mesh& mesh, const std::vector<double>& v, int segments, const Place& place) {
    const int points = int(v.size()) / 2;
    const bool faceted = segments < 12;
    for (int i = 0; i + 1 < points; ++i) {
        const double r0 = v[2 * i] * place.width, y0 = v[2 * i + 1] * place.height + place.lift;
        const double r1 = v[2 * i + 2] * place.width, y1 = v[2 * i + 3] * place.height + place.lift;
        const double dr = r1 - r0, dy = y1 - y0;
        const double len = std::sqrt(dr * dr + dy * dy);
        // Two equal points have no direction, and the division below would fail.
        if (len <= 0)
            continue;
        // The normal is the profile's direction turned by a quarter: a vertical wall gives (1, 0),
        // straight outwards, and a ledge where the radius shrinks points up. Listing the points
        // from the top down would turn the normals inwards.
        const double nr = dy / len, ny = -dr / len;
        for (int j = 0; j < segments; ++j) {
            // Faceted bodies are turned by half a segment, so flat sides face the axes: with 4
            // segments the corners stand at 45, 135, 225 and 315 degrees.
            const double a0 = 2 * kPi * j / segments + (faceted ? kPi / segments : 0);
            const double a1 = 2 * kPi * (j + 1) / segments + (faceted ? kPi / segments : 0);
            const double c0 = Cos3D(a0), s0 = Sin3D(a0), c1 = Cos3D(a1), s1 = Sin3D(a1);
            Vec3 n0{nr * c0, ny, nr * s0}, n1{nr * c1, ny, nr * s1};
            if (faceted) {
                const double am = (a0 + a1) / 2;
                // One normal from the middle of the face for both edges is what makes the face
                // look flat.
                n0 = n1 = Vec3{nr * Cos3D(am), ny, nr * Sin3D(am)};
            }
            const Vec3 p00{r0 * c0, y0, r0 * s0}, p01{r0 * c1, y0, r0 * s1};
            const Vec3 p10{r1 * c0, y1, r1 * s0}, p11{r1 * c1, y1, r1 * s1};
            Emit(mesh, p00, p01, p11, n0, n1, n1);
            Emit(mesh, p00, p11, p10, n0, n1, n0);
        }
    }
    // A profile that ends with a radius above zero would leave an open hole, so a fan of triangles
    // closes it. One that ends on the axis is closed already.
    if (points >= 1 && v[2 * (points - 1)] > 0) {  // a flat top
        const double r = v[2 * (points - 1)] * place.width,
                     y = v[2 * (points - 1) + 1] * place.height + place.lift;
        const Vec3 up{0, 1, 0}, centre{0, y, 0};
        for (int j = 0; j < segments; ++j) {
            const double a0 = 2 * kPi * j / segments, a1 = 2 * kPi * (j + 1) / segments;
            Emit(mesh, centre, {r * Cos3D(a0), y, r * Sin3D(a0)}, {r * Cos3D(a1), y, r * Sin3D(a1)},
                 up, up, up);
        }
    }
}

// The centre and radii are scaled by `place`, then the body is tilted about its own centre. `tilt`
// is in degrees and turns in the x-y plane.
void AddEllipsoid(Mesh& mesh, Vec3 c, Vec3 radii, double tilt, const Place& place) {
    const int stacks = 10, slices = 16;
    const double ct = Cos3D(Radians(tilt)), st = Sin3D(Radians(tilt));
    auto rotate = [&](Vec3 p) { return Vec3{p.x * ct - p.y * st, p.x * st + p.y * ct, p.z}; };
    const Vec3 centre = place.At(c.x, c.y, c.z);
    const Vec3 r{radii.x * place.width, radii.y * place.height, radii.z * place.width};
    // A point multiplies the unit sphere by the radii while its normal divides by them, because a
    // flattened body has steeper normals, not flatter ones. The radii must therefore not be zero.
    auto vertex = [&](int i, int j, Vec3* p, Vec3* n) {
        const double th = kPi * i / stacks, ph = 2 * kPi * j / slices;
        const Vec3 u{Sin3D(th) * Cos3D(ph), Cos3D(th), Sin3D(th) * Sin3D(ph)};
        *p = Add(centre, rotate({u.x * r.x, u.y * r.y, u.z * r.z}));
        *n = Normalize(rotate({u.x / r.x, u.y / r.y, u.z / r.z}));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            Vec3 p[4], n[4];
            vertex(i, j, &p[0], &n[0]);
            vertex(i, j + 1, &p[1], &n[1]);
            vertex(i + 1, j + 1, &p[2], &n[2]);
            vertex(i + 1, j, &p[3], &n[3]);
            Emit(mesh, p[0], p[1], p[2], n[0], n[1], n[2]);
            Emit(mesh, p[0], p[2], p[3], n[0], n[2], n[3]);
        }
}

// `h` holds half the box's sizes, and `turn` is an angle in radians about the vertical axis,
// unlike the tilt of AddEllipsoid, which is in degrees.
void AddBox(Mesh& mesh, Vec3 c, Vec3 h, double turn, const Place& place) {
    const double ct = Cos3D(turn), st = Sin3D(turn);
    auto rotate = [&](Vec3 p) { return Vec3{p.x * ct - p.z * st, p.y, p.x * st + p.z * ct}; };
    const Vec3 centre = place.At(c.x, c.y, c.z);
    const Vec3 half{h.x * place.width, h.y * place.height, h.z * place.width};
    // Corner numbers are made of bits: 4 for the far side in x, 2 in y and 1 in z. So corner 5 is
    // (+x, -y, +z), and the first face, 0 1 3 2, has bit 4 clear throughout and takes the normal
    // -x. Faces and normals must keep the same order.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    static const Vec3 kNormals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                     {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Add(centre, rotate({(i & 4 ? 1 : -1) * half.x, (i & 2 ? 1 : -1) * half.y,
                                         (i & 1 ? 1 : -1) * half.z}));
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = rotate(kNormals[f]);
        const Vec3 &a = corners[kFaces[f][0]], &b = corners[kFaces[f][1]],
                   &c2 = corners[kFaces[f][2]], &d = corners[kFaces[f][3]];
        Emit(mesh, a, b, c2, n, n, n);
        Emit(mesh, a, c2, d, n, n, n);
    }
}

// Reads one keyword per line. The current family and piece carry over from line to line, and a
// solid joins the piece named last. A style must come after the family it uses. The caller should
// drop *out on failure, as it is filled along the way.
bool ParseModels(const std::string& text, Models* out, std::string* error) {
    std::istringstream in(text);
    std::string line, family;
    int kind = -1, number = 0;
    std::vector<bool> styleSeen(11, false);
    while (std::getline(in, line)) {
        ++number;
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string word;
        words >> word;
        std::string rest;
        std::getline(words, rest);
        auto fail = [&](const std::string& why) {
            *error = "models.txt line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (word == "family") {
            std::istringstream name(rest);
            family.clear();
            name >> family;
            if (family.empty())
                return fail("a family needs a name");
            // Indexing creates the family at once, so one left without pieces is caught by the
            // check at the end. Naming a family again goes on adding to it.
            out->families[family];
            // Forgets the current piece, so a solid right after a family line is refused instead
            // of joining a piece of the new family unasked.
            kind = -1;
            continue;
        }
        static const char* const kKinds[6] = {"pawn", "rook", "knight", "bishop", "king", "queen"};
        bool isKind = false;
        for (int k = 0; k < 6; ++k)
            if (word == kKinds[k]) {
                kind = k;
                isKind = true;
            }
        if (isKind) {
            if (family.empty())
                return fail("a piece outside a family");
            continue;
        }
        if (word == "style") {
            std::istringstream fields(rest);
            std::string code, fam, white, black, label;
            StyleModel s;
            fields >> code >> fam >> s.segments >> s.height >> s.width;
            std::string colours[6];
            // The word before each group of three colours is read and dropped, whatever it says. A
            // colour must be written without blanks, as in 255,240,200, because the stream splits
            // there.
            fields >> label >> colours[0] >> colours[1] >> colours[2] >> label >> colours[3] >>
                colours[4] >> colours[5];
            int index = -1;
            for (int i = 0; i < 11; ++i)
                if (code == board_sets::kPieces3D[i].code)
                    index = i;
            // Fewer than three segments cannot enclose a body, and the family must already be
            // known.
            if (index < 0 || !out->families.count(fam) || s.segments < 3)
                return fail("unknown style or family");
            s.family = fam;
            for (int i = 0; i < 6; ++i) {
                const std::vector<double> rgb = Numbers(colours[i]);
                if (rgb.size() != 3)
                    return fail("a colour is three numbers");
                s.colours[i] = DWORD(rgb[0]) << 16 | DWORD(rgb[1]) << 8 | DWORD(rgb[2]);
            }
            out->styles[index] = s;
            styleSeen[index] = true;
            continue;
        }
        static const std::pair<const char*, Solid> kSolids[] = {
            {"lathe", Solid::kLathe}, {"sphere", Solid::kSphere}, {"ellipsoid", Solid::kEllipsoid},
            {"box", Solid::kBox},     {"ring", Solid::kRing},     {"merlons", Solid::kMerlons}};
        // Counts in the order of kSolids. The 0 stands for the lathe, which takes an even count of
        // at least 4, that is two points or more. An ellipsoid has 7: centre, radii and tilt. A
        // ring has 4: height, ring radius, number of balls and ball radius.
        static const std::size_t kCounts[] = {0, 4, 7, 6, 4, 6};
        bool known = false;
        for (std::size_t i = 0; i < 6; ++i)
            if (word == kSolids[i].first) {
                known = true;
                Primitive p{kSolids[i].second, Numbers(rest)};
                if (kind < 0)
                    return fail("a solid outside a piece");
                if (i == 0 ? p.values.size() < 4 || p.values.size() % 2
                           : p.values.size() != kCounts[i])
                    return fail("wrong count of numbers for " + word);
                out->families[family][kind].push_back(p);
            }
        if (!known)
            return fail("unknown word " + word);
    }
    // PieceMesh depends on this: after a successful parse each of the 11 styles names a known
    // family, so its lookup with at() finds an entry.
    for (int i = 0; i < 11; ++i)
        if (!styleSeen[i]) {
            *error = std::string("models.txt has no style ") + board_sets::kPieces3D[i].code;
            return false;
        }
    for (const auto& [name, kinds] : out->families)
        for (int k = 0; k < 6; ++k)
            if (kinds[k].empty()) {
                *error = "models.txt: family " + name + " lacks a piece";
                return false;
            }
    return true;
}

}  // namespace

// ---- Sine and cosine ----------------------------------------------------------------------------

double Sin3D(double a) {
    // Reduced to [-pi/2, pi/2], then the Taylor series to x^21.
    double x = a - 2 * kPi * std::floor(a / (2 * kPi) + 0.5);
    // Folds the angle by sin(pi - x) = sin(x), so the series works on small values: 2.5 becomes
    // about 0.64 with the same sine.
    if (x > kPi / 2)
        x = kPi - x;
    else if (x < -kPi / 2)
        x = -kPi - x;
    const double x2 = x * x;
    double term = 0;
    // Works from the highest power inwards, so the factorials build up by themselves: the last two
    // steps give x^2/20 and then (1 - x^2/20) x^2/6, leaving out the higher terms.
    for (int n = 21; n >= 3; n -= 2)
        term = (1 - term) * x2 / double(n * (n - 1));
    // term holds x^2/3! - x^4/5! + ...; sin = x (1 - term).
    return x * (1 - term);
}

double Cos3D(double a) {
    return Sin3D(a + kPi / 2);
}

// ---- Cameras ------------------------------------------------------------------------------------

const double kFrameReach3D = 460.0 / 2 / 48;  // the 2-D large board: 38 + 8 x 48 + 38 pixels

// The depth is measured along the viewing direction, not as the distance from the eye. A point
// behind the eye or closer than 0.01 gives false and leaves the outputs unwritten.
bool Camera::Project(const Vec3& p, double* sx, double* sy, double* depth) const {
    const Vec3 v = Sub(p, eye);
    const double zc = Dot(v, forward);
    if (zc <= 0.01)
        return false;
    *sx = cx + focal * Dot(v, right) / zc;
    *sy = cy - focal * Dot(v, up) / zc;
    if (depth)
        *depth = zc;
    return true;
}

// The inverse of Project. The result is not a unit vector: its part along `forward` is 1, so eye +
// t x direction lies at depth t.
Vec3 Camera::RayDirection(double sx, double sy) const {
    return Add(forward, Add(Mul(right, (sx - cx) / focal), Mul(up, -(sy - cy) / focal)));
}

std::vector<CameraPlace> AllCameras3D() {
    std::vector<CameraPlace> cameras = {
        {"05", 480, 360, 50, 0, 5, false},
        {"09", 640, 480, 50, 0, 9, false},
        {"12", 800, 600, 50, 0, 12, false},
    };
    // One elevation for each viewing height v, which must be 1 to 3 to stay inside the table. The
    // column h turns the view in steps of 22.5 degrees from the middle: 5 gives 0 and 7 gives 45.
    static const double kElevations[3] = {62, 46, 33};
    for (int number = 1; number <= 27; ++number) {
        int v = 0, h = 0;
        board_sets::ViewpointPosition(number - 1, &v, &h);
        char name[8];
        std::snprintf(name, sizeof name, "f%.2d", number);
        cameras.push_back({name, 640, 480, kElevations[v - 1], (h - 5) * 22.5, number, true});
    }
    return cameras;
}

Camera MakeCamera(const CameraPlace& place) {
    Camera c;
    c.width = place.width;
    c.height = place.height;
    const double el = Radians(place.elevation), az = Radians(place.azimuth), distance = 17;
    const Vec3 target{0, 0.2, 0};
    // With azimuth 0 the eye stands on the negative z side, where rank 0 lies. A positive azimuth
    // moves it towards positive x.
    const Vec3 toward{Sin3D(az) * Cos3D(el), Sin3D(el), -Cos3D(az) * Cos3D(el)};
    c.eye = Add(target, Mul(toward, distance));
    c.forward = Normalize(Sub(target, c.eye));
    // Built from the world's vertical, so the horizon stays level. Looking straight down would
    // make this product zero and leave the camera without a right side.
    c.right = Normalize(Cross(Vec3{0, 1, 0}, c.forward));
    c.up = Cross(c.forward, c.right);
    // Fit the board, its slab and the tallest pieces on the far squares into the picture.
    c.focal = 1;
    // With focal length 1 and the centre at 0, Project returns plain ratios. The picture scales
    // linearly with the focal length, so a single measurement is enough to solve for it.
    c.cx = c.cy = 0;
    const double R = kFrameReach3D;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (double x : {-R, R})
        for (double z : {-R, R})
            for (double y : {-0.35, 0.0, 1.4}) {
                double sx, sy;
                // Piece tops are measured at 0.85 of the frame's reach, about 4.07 instead of 4.79
                // squares, because pieces stand on the squares and not on the rim.
                if (!c.Project({x * (y > 1 ? 0.85 : 1), y, z * (y > 1 ? 0.85 : 1)}, &sx, &sy))
                    continue;
                x0 = std::min(x0, sx);
                x1 = std::max(x1, sx);
                y0 = std::min(y0, sy);
                y1 = std::max(y1, sy);
            }
    // The tighter of the two directions decides, and 0.96 leaves at least 2 percent free on either
    // side. A width of 640 and ratios from -0.4 to 0.4 would allow 768. The centre is then moved
    // so that the measured box sits in the middle.
    c.focal = std::min(0.96 * place.width / (x1 - x0), 0.96 * place.height / (y1 - y0));
    c.cx = place.width / 2.0 - c.focal * (x0 + x1) / 2;
    c.cy = place.height / 2.0 - c.focal * (y0 + y1) / 2;
    return c;
}

// ---- The board ----------------------------------------------------------------------------------

Picture RenderBoard3D(const Camera& camera, int board2d, int variant) {
    // The flat board serves as the texture of the top face, so both views show the same squares
    // and frame.
    const Picture top = DrawBoard2D(3, board2d, -1, variant);
    const double R = kFrameReach3D, thickness = 0.35;
    const Vec3 light = Normalize({-0.5, 0.9, -0.6});
    Picture pic;
    pic.width = camera.width;
    pic.height = camera.height;
    pic.palette = Palette2D(-1, board2d);
    pic.pixels.assign(std::size_t(pic.width) * pic.height, 0);
    // Returns the palette index that a ray through this picture point hits, or -1 for the
    // background. The top face is tried first, and the sides are tested if the ray misses it.
    auto sample = [&](double sx, double sy) -> int {
        const Vec3 d = camera.RayDirection(sx, sy);
        const Vec3& e = camera.eye;
        if (d.y < 0) {
            const double t = -e.y / d.y;
            const double x = e.x + d.x * t, z = e.z + d.z * t;
            if (x >= -R && x < R && z > -R && z <= R) {
                const int tx = std::clamp(int((x + R) / (2 * R) * top.width), 0, top.width - 1);
                // Texture rows run from far to near, so z = R is row 0. The limits above are open
                // at -R for the same reason, and the clamp catches rounding at the edge.
                const int ty = std::clamp(int((R - z) / (2 * R) * top.height), 0, top.height - 1);
                return top.At(tx, ty);
            }
        }
        // The slab's sides.
        double best = 1e18;
        int index = -1;
        const Vec3 normals[4] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
        for (const Vec3& n : normals) {
            const double dn = Dot(d, n);
            // A side facing away from the ray cannot be seen.
            if (dn >= 0)
                continue;
            const double t = (R - Dot(e, n)) / dn;
            if (t <= 0 || t >= best)
                continue;
            const Vec3 p = Add(e, Mul(d, t));
            // The coordinate that runs along this side: z on the left and right sides, x on the
            // near and far ones.
            const double along = n.x != 0 ? p.z : p.x;
            if (p.y > 0 || p.y < -thickness || along < -R || along > R)
                continue;
            best = t;
            const double lit = std::max(0.0, Dot(n, light));
            // The side gets lighter towards its upper edge: the last term goes from 0 at the
            // bottom to 0.0875 at the top.
            index = RampIndex3D(kRampFrame, 0.12 + 0.45 * lit + 0.25 * (p.y + thickness));
        }
        return index;
    };
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // Each pixel takes 16 samples and lets them vote. Palette indices cannot be averaged
            // across different colours, but positions within one ramp can, so ramps are counted as
            // a whole and their positions summed.
            int counts[256] = {};
            int positions[8] = {};  // per ramp
            int rampCounts[8] = {};
            int background = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const int index = sample(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                    if (index < 0) {
                        ++background;
                    } else if (index >= kRampWhitePieces) {
                        const int ramp = (index - kRampWhitePieces) / kRampLength;
                        ++rampCounts[ramp];
                        positions[ramp] += (index - kRampWhitePieces) % kRampLength;
                    } else {
                        ++counts[index];
                    }
                }
            // A later candidate must have strictly more votes, so a tie stays with the earlier
            // one: 8 background samples against 8 of a single ramp leave background.
            int bestCount = background, best = -1;  // -1 background, 0..7 ramps, 8+ fixed
            for (int r = 0; r < 8; ++r)
                if (rampCounts[r] > bestCount) {
                    bestCount = rampCounts[r];
                    best = r;
                }
            for (int i = 0; i < kRampWhitePieces; ++i)
                if (counts[i] > bestCount) {
                    bestCount = counts[i];
                    best = 8 + i;
                }
            BYTE out;
            if (best < 0) {
                // A dark backdrop, lighter towards the bottom, dithered between two greys.
                const double t = 0.2 + 0.6 * double(y) / pic.height;
                // t x 16 runs from 3.2 at the top to nearly 12.8 at the bottom, compared with 16
                // thresholds from 0.5 to 15.5. In the top row's range 3 of the 16 cells take the
                // second grey, further down most of them.
                out = BYTE(t * 16 > kBayer[y % 4][x % 4] + 0.5 ? 9 : 8);
            } else if (best < 8) {
                // The mean position of the winning samples, rounded to nearest by adding half the
                // divisor: a sum of 13 over 5 samples gives 15 / 5 = 3.
                out = BYTE(kRampWhitePieces + best * kRampLength +
                           (positions[best] + bestCount / 2) / bestCount);
            } else {
                out = BYTE(best - 8);
            }
            pic.At(x, y) = out;
        }
    return pic;
}

// `ramp` is the first index of a ramp and t the place on it; values outside 0 to 1 are held at the
// ends, so the index cannot leave the ramp.
BYTE RampIndex3D(int ramp, double t) {
    return BYTE(ramp + std::clamp(Round(t * (kRampLength - 1)), 0, kRampLength - 1));
}

// ---- Geometry and markers -----------------------------------------------------------------------

namespace {

POINT ProjectPoint(const Camera& camera, Vec3 p) {
    double sx = 0, sy = 0;
    camera.Project(p, &sx, &sy);
    return POINT{Round(sx), Round(sy)};
}

// The pixel box of the marker tile of (file, rank) as the picture shows it, with a margin so
// its top-left pixel lies outside the square.
RECT MarkerBox(const Camera& camera, int file, int rank) {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int dx : {0, 1})
        for (int dz : {0, 1}) {
            double sx, sy;
            camera.Project({-4.0 + file + dx, 0, -4.0 + rank + dz}, &sx, &sy);
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        }
    return RECT{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1,
                int(std::ceil(y1)) + 1};
}

}  // namespace

Geometry3D ComputeGeometry3D(const Camera& camera) {
    Geometry3D g{};
    // Rows start at the far edge, z = 4, so the index row x 9 + column reads like the picture from
    // the top. The same goes for the square centres below, with 8 columns.
    for (int row = 0; row <= 8; ++row)
        for (int column = 0; column <= 8; ++column)
            g.grid[row * 9 + column] = ProjectPoint(camera, {-4.0 + column, 0, 4.0 - row});
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            g.squares[row * 8 + column] = ProjectPoint(camera, {-3.5 + column, 0, 3.5 - row});
    // Far left, far right, near right, near left as seen at azimuth 0.
    g.corners = {g.grid[0], g.grid[8], g.grid[80], g.grid[72]};
    g.anchor = ProjectPoint(camera, {0, 0, 0});
    // Unlike the grid and the squares, markers are ordered by file and then by rank from the near
    // side.
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            // RenderMarker3D uses the same box for its picture, so this corner is where that
            // picture has to be placed.
            const RECT box = MarkerBox(camera, file, rank);
            g.markers[file * 8 + rank] = POINT{box.left, box.top};
        }
    return g;
}

Picture RenderMarker3D(const Camera& camera, int file, int rank) {
    const RECT box = MarkerBox(camera, file, rank);
    Picture pic;
    pic.width = box.right - box.left;
    pic.height = box.bottom - box.top;
    pic.palette = Palette2D(-1, -1);
    pic.pixels.assign(std::size_t(pic.width) * pic.height, kIndexKey);
    const double x0 = -4.0 + file, z0 = -4.0 + rank;
    // Starts at 1, so the first row and column keep the transparent index.
    for (int y = 1; y < pic.height; ++y)
        for (int x = 1; x < pic.width; ++x) {
            int band = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const Vec3 d = camera.RayDirection(box.left + x + (i + 0.5) / 4,
                                                       box.top + y + (j + 0.5) / 4);
                    if (d.y >= 0)
                        continue;
                    const double t = -camera.eye.y / d.y;
                    // The place within the square, from 0 to 1 each way, where the ray meets the
                    // board. Other values belong to neighbouring squares.
                    const double fx = camera.eye.x + d.x * t - x0, fz = camera.eye.z + d.z * t - z0;
                    if (fx < 0 || fx >= 1 || fz < 0 || fz >= 1)
                        continue;
                    // Distance to the nearest side of the square. The band from 0.04 to 0.13 makes
                    // a frame just inside the border and leaves the middle clear. As it is
                    // measured on the board, it narrows with distance as the square does.
                    const double edge = std::min({fx, 1 - fx, fz, 1 - fz});
                    if (edge >= 0.04 && edge <= 0.13)
                        ++band;
                }
            // 10 or more of the 16 samples give the full colour, 5 to 9 the darker one as a softer
            // edge.
            if (band >= 10)
                pic.At(x, y) = kIndexMarker;
            else if (band >= 5)
                pic.At(x, y) = kIndexMarkerDark;
        }
    return pic;
}

std::string GeometryFileText(const Camera& camera, const Geometry3D& g) {
    std::ostringstream out;
    out << "; the geometry of a perspective board: picture size, an unused point, the anchors,\n"
           "; the board's corners, the 9 x 9 square corners from the picture's top row, and\n"
           "; where a piece's base stands on each square\n";
    auto put = [&out](POINT p) { out << p.x << ' ' << p.y << '\n'; };
    put({camera.width, camera.height});
    put({0, 0});
    put(g.anchor);
    put({0, 0});
    for (const POINT& p : g.corners)
        put(p);
    for (const POINT& p : g.grid)
        put(p);
    for (const POINT& p : g.squares)
        put(p);
    return out.str();
}

std::string MarkerFileText(const Geometry3D& g) {
    std::ostringstream out;
    for (const POINT& p : g.markers)
        out << p.x << ' ' << p.y << '\n';
    return out.str();
}

// ---- Pieces -------------------------------------------------------------------------------------

bool LoadPieceModels(const std::string& text, std::string* error) {
    std::lock_guard<std::mutex> hold(ModelsLock());
    Models& models = TheModels();
    // After a successful load further calls succeed without looking at their text, so different
    // text has no effect.
    if (models.loaded)
        return true;
    // Parsed into a local table first, so a failed load leaves the shared one empty and can be
    // tried again.
    Models parsed;
    if (!ParseModels(text, &parsed, error))
        return false;
    parsed.loaded = true;
    models = std::move(parsed);
    return true;
}

// Collects the triangles of a piece standing at the origin, raised by `lift`. An unloaded table or
// a number out of range gives an empty mesh.
Mesh PieceMesh(int style, int piece, double lift) {
    Mesh mesh;
    const Models& models = TheModels();
    if (!models.loaded || style < 0 || style >= 11 || piece < 0 || piece >= 6)
        return mesh;
    const StyleModel& s = models.styles[std::size_t(style)];
    const Place place{s.height, s.width, lift};
    for (const Primitive& p : models.families.at(s.family)[std::size_t(piece)]) {
        const std::vector<double>& v = p.values;
        switch (p.solid) {
            case Solid::kLathe:
                AddLathe(mesh, v, s.segments, place);
                break;
            case Solid::kSphere:
                // The three radii are equal here, but `place` still scales them by the style's
                // width and height, so the ball is round only if these two agree.
                AddEllipsoid(mesh, {v[0], v[1], v[2]}, {v[3], v[3], v[3]}, 0, place);
                break;
            case Solid::kEllipsoid:
                AddEllipsoid(mesh, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], place);
                break;
            case Solid::kBox:
                AddBox(mesh, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 0, place);
                break;
            case Solid::kRing:
                // Balls spread evenly around the axis: v[2] = 8 puts them 45 degrees apart at
                // height v[0] and distance v[1].
                for (int i = 0; i < int(v[2]); ++i) {
                    const double a = 2 * kPi * i / v[2];
                    AddEllipsoid(mesh, {v[1] * Cos3D(a), v[0], v[1] * Sin3D(a)}, {v[3], v[3], v[3]},
                                 0, place);
                }
                break;
            case Solid::kMerlons:
                for (int i = 0; i < int(v[2]); ++i) {
                    const double a = 2 * kPi * i / v[2];
                    AddBox(mesh, {v[1] * Cos3D(a), v[0], v[1] * Sin3D(a)}, {v[3], v[4], v[5]}, -a,
                           place);
                }
                break;
        }
    }
    return mesh;
}

// The style is clamped into the table, so an unknown number gives the colours of the first or last
// style.
std::array<DWORD, 6> PieceColours3D(int style) {
    return TheModels().styles[std::size_t(std::clamp(style, 0, 10))].colours;
}

// Replaces the two piece ramps and keeps the rest of the board's palette.
std::array<DWORD, 256> Palette3D(int style, int board2d) {
    std::array<DWORD, 256> pal = Palette2D(-1, board2d);
    const std::array<DWORD, 6> c = PieceColours3D(style);
    FillRamp3D(pal, kRampWhitePieces, c[0], c[1], c[2]);
    FillRamp3D(pal, kRampBlackPieces, c[3], c[4], c[5]);
    return pal;
}

namespace {

// Holds four samples per pixel in each direction. Smaller depth is nearer, and the shade is
// shifted by one so that 0 can mean that nothing was drawn.
struct SampleBuffer {
    int width = 0, height = 0;  // in samples
    std::vector<double> depth;
    std::vector<BYTE> shade;  // 0 empty, 1 + ramp position
};

// Draws the mesh with a depth buffer. `left` and `top` are the picture's place on the board
// picture, in pixels.
void Rasterize(const Camera& camera, const Mesh& mesh, int left, int top, SampleBuffer* buffer) {
    const Vec3 towardViewer = Mul(camera.forward, -1);
    // The lights are built from the camera's own axes: the key light comes from above and the
    // viewer's left, the fill light from the right. Pieces thus look alike lit from any viewpoint.
    const Vec3 key =
        Normalize(Add(Add(Mul(camera.right, -0.5), Vec3{0, 0.9, 0}), Mul(towardViewer, 0.6)));
    const Vec3 fill =
        Normalize(Add(Add(Mul(camera.right, 0.7), Vec3{0, 0.2, 0}), Mul(towardViewer, 0.4)));
    const Vec3 halfway = Normalize(Add(key, towardViewer));
    for (const Triangle& tri : mesh) {
        double sx[3], sy[3], sz[3];
        bool visible = true;
        for (int k = 0; k < 3; ++k) {
            // There is no clipping: a triangle with a single corner too close to or behind the eye
            // is dropped whole.
            if (!camera.Project(tri.p[k], &sx[k], &sy[k], &sz[k])) {
                visible = false;
                break;
            }
            sx[k] = (sx[k] - left) * 4;
            sy[k] = (sy[k] - top) * 4;
        }
        if (!visible)
            continue;
        // Twice the signed area. Its sign depends on the order of the corners, but dividing by it
        // makes the weights below positive inside the triangle either way. Zero means a triangle
        // seen edge-on, or one collapsed at an ellipsoid's pole.
        const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (area == 0)
            continue;
        // Limits the search to the part of the triangle's box that lies in the buffer, so the
        // index below stays in range.
        const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        const int x1 = std::min(buffer->width - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        const int y1 =
            std::min(buffer->height - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w0 =
                    ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                const double w1 =
                    ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                const double w2 = 1 - w0 - w1;
                // A negative weight means that the sample lies outside the opposite edge. The
                // three weights add up to 1 and also blend depth and normals.
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                const double z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                const std::size_t at = std::size_t(y) * buffer->width + x;
                // At equal depth the triangle drawn first stays.
                if (z >= buffer->depth[at])
                    continue;
                buffer->depth[at] = z;
                Vec3 n =
                    Normalize(Add(Add(Mul(tri.n[0], w0), Mul(tri.n[1], w1)), Mul(tri.n[2], w2)));
                if (Dot(n, towardViewer) < 0)
                    n = Mul(n, -1);  // the inside of a thin solid
                double shine = std::max(0.0, Dot(n, halfway));
                for (int i = 0; i < 5; ++i)
                    shine *= shine;  // to the 32nd power
                // Ambient, key, fill and highlight can add up to 1.48, so the clamp is needed to
                // keep bright spots on the ramp.
                const double value = 0.14 + 0.7 * std::max(0.0, Dot(n, key)) +
                                     0.24 * std::max(0.0, Dot(n, fill)) + 0.4 * shine;
                buffer->shade[at] =
                    BYTE(1 + std::clamp(Round(value * (kRampLength - 1)), 0, kRampLength - 1));
            }
    }
}

}  // namespace

// Renders the six pieces at the board's centre, each standing and raised. Pictures hold codes and
// not colours: 0 empty, 1 shadow, 2 and up a position on the ramp, so one render serves both
// sides.
PieceRenders RenderPieces3D(const Camera& camera, int style) {
    PieceRenders out;
    constexpr double kLift = 0.3;
    double bx = 0, by = 0;
    camera.Project({0, 0, 0}, &bx, &by);
    const int baseColumn = int(std::floor(bx)), baseRow = int(std::floor(by));
    for (int piece = 0; piece < 6; ++piece) {
        // Both meshes go into one box, so the standing and the raised picture have the same size
        // and offset and can replace each other.
        const Mesh meshes[2] = {PieceMesh(style, piece, 0), PieceMesh(style, piece, kLift)};
        // The box of both pictures: the meshes and the shadow's reach.
        double x0 = bx, x1 = bx, y0 = by, y1 = by;
        auto extend = [&](const Vec3& p) {
            double sx, sy;
            if (!camera.Project(p, &sx, &sy))
                return;
            x0 = std::min(x0, sx);
            x1 = std::max(x1, sx);
            y0 = std::min(y0, sy);
            y1 = std::max(y1, sy);
        };
        for (const Mesh& mesh : meshes)
            for (const Triangle& t : mesh)
                for (const Vec3& p : t.p)
                    extend(p);
        const double shadowReach = 0.42;
        // Adds the rim of the shadow's circle on the board to the box, or a slim piece would have
        // its shadow cut off.
        for (int i = 0; i < 16; ++i) {
            const double a = 2 * kPi * i / 16;
            extend({shadowReach * Cos3D(a), 0, shadowReach * Sin3D(a)});
        }
        // The wider side decides for both, which puts the base in the middle column of an odd
        // width. With the base at 320 and a mesh from 300.4 to 338.2 the sides need 20 and 19, so
        // half is 22, left 298 and the width 45.
        const int half =
            std::max(baseColumn - int(std::floor(x0)), int(std::ceil(x1)) - baseColumn) + 2;
        const int left = baseColumn - half, width = 2 * half + 1;
        const int top = int(std::floor(y0)) - 2, height = int(std::ceil(y1)) + 2 - top;
        // Rows from the base's row to the picture's lower end, both included: with the top at 200,
        // a height of 60 and the base at 250 it is 10.
        out.offset[std::size_t(piece)] = height - (baseRow - top);
        for (int raised = 0; raised < 2; ++raised) {
            SampleBuffer buffer;
            buffer.width = width * 4;
            buffer.height = height * 4;
            // Farther than the meshes can reach, so the first triangle over a sample wins.
            buffer.depth.assign(std::size_t(buffer.width) * buffer.height, 1e18);
            buffer.shade.assign(buffer.depth.size(), 0);
            Rasterize(camera, meshes[raised], left, top, &buffer);
            Picture pic;
            pic.width = width;
            pic.height = height;
            pic.palette = Palette2D(-1, -1);
            pic.pixels.assign(std::size_t(width) * height, 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int covered = 0, sum = 0;
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) {
                            const BYTE s =
                                buffer.shade[std::size_t(y * 4 + j) * buffer.width + x * 4 + i];
                            if (s) {
                                ++covered;
                                sum += s - 1;
                            }
                        }
                    BYTE code = 0;
                    // Half of the 16 samples must be covered for the pixel to belong to the piece.
                    // Its shade is the rounded mean of the covered samples alone, so edges do not
                    // darken towards the empty ones.
                    if (covered >= 8) {
                        code = BYTE(2 + (sum + covered / 2) / covered);
                    } else if (x > 0 && y > 0) {
                        // The soft shadow on the board, dithered in black.
                        const Vec3 d = camera.RayDirection(left + x + 0.5, top + y + 0.5);
                        if (d.y < 0) {
                            const double t = -camera.eye.y / d.y;
                            // The point on the board below this pixel; r is its distance from the
                            // base, with 1 at the shadow's rim.
                            const double wx = camera.eye.x + d.x * t, wz = camera.eye.z + d.z * t;
                            const double r = std::sqrt(wx * wx + wz * wz) / shadowReach;
                            // Fades evenly to nothing at the rim and is negative beyond it, which
                            // draws no dots. A raised piece casts half the density. At r = 0.5 a
                            // standing one has 0.35, so 5.6 exceeds six of the 16 thresholds.
                            const double density = (1 - r) * (raised ? 0.35 : 0.7);
                            if (density * 16 > kBayer[y % 4][x % 4] + 0.5)
                                code = 1;
                        }
                    }
                    pic.At(x, y) = code;
                }
            out.pictures[std::size_t(piece * 2 + raised)] = std::move(pic);
        }
    }
    return out;
}

// Turns the codes of RenderPieces3D into palette indices for one side: 0 becomes transparent, 1
// black, and 2 the first index of that side's ramp. A picture that has been coloured must not go
// through here again.
Picture ColourPiece(const Picture& shades, bool black, const std::array<DWORD, 256>& palette) {
    Picture pic = shades;
    pic.palette = palette;
    const int ramp = black ? kRampBlackPieces : kRampWhitePieces;
    for (BYTE& p : pic.pixels)
        p = p == 0 ? BYTE(kIndexKey) : p == 1 ? BYTE(kIndexBlack) : BYTE(ramp + p - 2);
    return pic;
}

// ---- Cache files --------------------------------------------------------------------------------

namespace {

// Writes the lowest byte first by shifting, so the bytes do not depend on the machine's own order.
// GetU32 reads them the same way.
void PutU32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
bool GetU32(const std::string& s, std::size_t* at, std::uint32_t* v) {
    if (*at + 4 > s.size())
        return false;
    *v = 0;
    for (int i = 0; i < 4; ++i)
        *v |= std::uint32_t(static_cast<unsigned char>(s[*at + i])) << (8 * i);
    *at += 4;
    return true;
}

}  // namespace

// Layout: a four-byte mark, the number of pictures, then width, height and pixels of each, then
// the count of numbers and the numbers. Palettes are not stored, so a decoded picture needs one
// before it is shown.
std::string EncodeRenders(const std::vector<Picture>& pictures, const std::vector<int>& numbers) {
    std::string s = "K3D1";
    PutU32(s, std::uint32_t(pictures.size()));
    for (const Picture& p : pictures) {
        PutU32(s, std::uint32_t(p.width));
        PutU32(s, std::uint32_t(p.height));
        s.append(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size());
    }
    PutU32(s, std::uint32_t(numbers.size()));
    for (int n : numbers)
        PutU32(s, std::uint32_t(n));
    return s;
}

// Fills the outputs while reading, so after false they may hold part of the data and should not be
// used. The order of reads must match EncodeRenders.
bool DecodeRenders(const std::string& bytes, std::vector<Picture>* pictures,
                   std::vector<int>* numbers) {
    if (bytes.compare(0, 4, "K3D1") != 0)
        return false;
    std::size_t at = 4;
    std::uint32_t count = 0;
    // The limits stop damaged data early. With both sides at most 4096 the product w * h is at
    // most 16,777,216, which fits 32 bits.
    if (!GetU32(bytes, &at, &count) || count > 4096)
        return false;
    pictures->clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t w = 0, h = 0;
        if (!GetU32(bytes, &at, &w) || !GetU32(bytes, &at, &h) || w > 4096 || h > 4096 ||
            at + std::size_t(w) * h > bytes.size())
            return false;
        Picture p;
        p.width = int(w);
        p.height = int(h);
        p.pixels.assign(bytes.begin() + std::ptrdiff_t(at),
                        bytes.begin() + std::ptrdiff_t(at + w * h));
        at += std::size_t(w) * h;
        pictures->push_back(std::move(p));
    }
    if (!GetU32(bytes, &at, &count) || count > 4096)
        return false;
    numbers->clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t v = 0;
        if (!GetU32(bytes, &at, &v))
            return false;
        // Goes back through a signed 32-bit value, so negative numbers survive: -3 is stored as
        // 0xFFFFFFFD and read as -3.
        numbers->push_back(int(std::int32_t(v)));
    }
    return true;
}

}  // namespace content
