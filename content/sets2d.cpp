/*
 * Turns indexes for size, piece style and board into 8-bit pictures, packs these as BMP members of
 * archives, and fills the configuration record that names the members. Drawing runs from hashed
 * noise through a texture value of roughly 0 to 1 to an index on a palette ramp, so a board's look
 * is one texture plus three ramps. Palette2D fixes the index layout that the set pictures share,
 * which lets the preview copy piece bytes straight onto a board. No state is kept between calls.
 * The archive jobs hash this source into their keys, so any edit, even to a comment, changes those
 * keys.
 */
#include "content/sets2d.h"

#include "content/screens.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/bag_archive.h"
#include "media/bmp_writer.h"
#include "media/dib.h"

namespace content {

// The last five numbers are square, xOffset, yOffset, origin and markerShift. A board picture is 2
// * origin + 8 * square wide, so these rows give 192, 276, 340 and 460 pixels.
// BuildPreviewArchive2D and DefaultBoardConfig2D pick rows by literal index, so the order matters.
const std::array<Size2D, 4> kSizes2D = {{
    {"tiny", "21", 20, 1, 1, 16, -1},
    {"small", "29", 28, -1, -2, 26, -3},
    {"medium", "37", 36, 3, 3, 26, 1},
    {"large", "49", 48, 3, 3, 38, 1},
}};

// The order must match kPieceRamps and the indexes returned by OfferedStyles2D; the preview and
// the default configuration also use 2 for Staunton. The codes become parts of archive and member
// names.
const std::array<Code2D, 5> kPieceStyles2D = {{
    {"Basic", "BA"},
    {"Crystal", "FI"},
    {"Staunton", "OS"},
    {"Etched", "RL"},
    {"Sculpted", "SC"},
}};

// Runs parallel to kBoardLooks: entry n here names the look at n there, so a board must be added,
// removed or moved in both. DefaultBoardConfig2D relies on oak being 11.
const std::array<Code2D, 14> kBoards2D = {{
    {"Alder Wood", "AW"},
    {"Bird's Eye Maple", "BE"},
    {"Bronze", "BR"},
    {"Burled Wood", "BW"},
    {"Carpet", "CT"},
    {"Cherry Wood", "CW"},
    {"Classic Marble", "CM"},
    {"Deco", "DE"},
    {"Green Marble", "GM"},
    {"Jade", "JA"},
    {"Modern Marble", "MM"},
    {"Oak Wood", "OW"},
    {"Steel", "ST"},
    {"Tournament", "TO"},
}};

// AddSet2DJobs loops over these lists, so they decide which archives exist: 2 + 4 + 4 + 3 style
// entries times 14 boards make 182. An unknown size gives an empty list and so no jobs.
std::vector<int> OfferedStyles2D(int size) {
    switch (size) {
        case 0:
            return {0, 3};
        case 1:
        case 2:
            return {1, 2, 3, 4};
        case 3:
            return {1, 2, 4};
        default:
            return {};
    }
}

namespace {

// Channels are signed ints so that blends can be worked out freely; Pack brings them into byte
// range.
struct Rgb {
    int r, g, b;
};
// Three colour stops that FillRamp spreads over kRampLength palette entries, with dark at the low
// end. Texture values count on that direction: a higher value is a lighter colour.
struct Ramp {
    Rgb dark, mid, light;
};

enum class Texture { kWood, kEyeWood, kBurl, kMetal, kCarpet, kMarble, kDeco, kJade, kFlat };

// The light and dark squares share one texture and differ by ramp, grain direction and noise seed;
// the frame has a ramp of its own.
struct BoardLook {
    Texture texture;
    Ramp light, dark, frame;
};

// Indexed by board number, in the order of kBoards2D. The colours reach a picture only through its
// palette, except that the frame's mid colour also decides whether DrawBoard2D writes dark or
// light labels.
const BoardLook kBoardLooks[14] = {
    {Texture::kWood,
     {{200, 150, 100}, {236, 196, 150}, {250, 222, 182}},
     {{105, 58, 28}, {150, 90, 50}, {182, 118, 72}},
     {{62, 30, 12}, {108, 58, 30}, {160, 100, 60}}},
    {Texture::kEyeWood,
     {{205, 170, 112}, {238, 212, 158}, {252, 236, 192}},
     {{135, 90, 45}, {175, 125, 70}, {202, 152, 92}},
     {{85, 52, 24}, {125, 82, 42}, {175, 125, 70}}},
    {Texture::kMetal,
     {{160, 110, 52}, {212, 162, 92}, {248, 210, 146}},
     {{62, 36, 12}, {108, 68, 32}, {150, 104, 58}},
     {{45, 26, 8}, {95, 60, 25}, {190, 140, 72}}},
    {Texture::kBurl,
     {{180, 120, 68}, {220, 165, 105}, {242, 198, 142}},
     {{70, 34, 16}, {118, 64, 34}, {158, 92, 52}},
     {{45, 22, 8}, {88, 48, 24}, {135, 84, 46}}},
    {Texture::kCarpet,
     {{190, 170, 130}, {225, 210, 170}, {246, 236, 204}},
     {{105, 15, 20}, {158, 34, 40}, {200, 66, 64}},
     {{32, 24, 52}, {68, 50, 100}, {116, 96, 156}}},
    {Texture::kWood,
     {{205, 135, 95}, {230, 170, 130}, {246, 202, 164}},
     {{92, 26, 16}, {140, 50, 35}, {175, 78, 52}},
     {{55, 14, 8}, {100, 35, 24}, {145, 64, 42}}},
    {Texture::kMarble,
     {{150, 150, 150}, {226, 226, 222}, {252, 252, 250}},
     {{14, 14, 16}, {46, 46, 52}, {120, 120, 126}},
     {{82, 82, 88}, {140, 140, 145}, {205, 205, 210}}},
    {Texture::kDeco,
     {{180, 150, 70}, {228, 198, 118}, {252, 234, 166}},
     {{12, 12, 16}, {34, 34, 44}, {78, 78, 94}},
     {{20, 20, 26}, {110, 92, 46}, {226, 196, 116}}},
    {Texture::kMarble,
     {{150, 162, 140}, {222, 228, 212}, {246, 249, 242}},
     {{6, 40, 22}, {28, 88, 54}, {90, 150, 110}},
     {{4, 26, 12}, {20, 64, 40}, {70, 120, 85}}},
    {Texture::kJade,
     {{130, 185, 135}, {182, 224, 178}, {222, 248, 216}},
     {{14, 80, 44}, {38, 124, 70}, {92, 170, 112}},
     {{56, 42, 18}, {120, 90, 40}, {200, 160, 78}}},
    {Texture::kMarble,
     {{170, 160, 158}, {234, 227, 224}, {251, 249, 247}},
     {{96, 76, 82}, {140, 120, 126}, {184, 166, 170}},
     {{34, 34, 38}, {70, 70, 76}, {130, 130, 136}}},
    {Texture::kWood,
     {{196, 160, 104}, {225, 195, 140}, {242, 218, 170}},
     {{92, 62, 30}, {135, 100, 55}, {170, 130, 80}},
     {{55, 36, 18}, {95, 65, 35}, {142, 104, 64}}},
    {Texture::kMetal,
     {{160, 165, 172}, {205, 210, 215}, {238, 241, 245}},
     {{52, 56, 64}, {90, 95, 105}, {132, 137, 148}},
     {{30, 33, 37}, {80, 85, 92}, {170, 175, 182}}},
    {Texture::kFlat,
     {{214, 208, 176}, {234, 229, 204}, {246, 243, 228}},
     {{34, 92, 54}, {60, 125, 80}, {90, 156, 106}},
     {{206, 206, 200}, {232, 232, 228}, {252, 252, 252}}},
};

// The piece ramps (white pieces, black pieces) of each style.
const Ramp kPieceRamps[5][2] = {
    {{{30, 30, 30}, {170, 170, 168}, {252, 252, 248}}, {{0, 0, 0}, {50, 50, 50}, {130, 130, 130}}},
    {{{50, 70, 100}, {170, 195, 225}, {240, 248, 255}},
     {{28, 8, 48}, {100, 60, 130}, {190, 150, 220}}},
    {{{62, 42, 22}, {210, 190, 150}, {255, 247, 224}}, {{6, 3, 0}, {42, 30, 22}, {118, 92, 72}}},
    {{{50, 34, 16}, {196, 176, 140}, {252, 238, 204}},
     {{16, 16, 34}, {72, 72, 96}, {160, 160, 190}}},
    {{{72, 64, 56}, {200, 194, 184}, {255, 252, 244}},
     {{30, 14, 4}, {120, 76, 34}, {220, 160, 86}}},
};
// Used when Palette2D gets a negative style, as for the markers and the null picture, which draw
// with the fixed entries and need no set colours.
const Ramp kNeutralPieces[2] = {{{30, 30, 30}, {170, 170, 170}, {250, 250, 250}},
                                {{0, 0, 0}, {60, 60, 60}, {140, 140, 140}}};
const Ramp kNeutralBoard = {{60, 60, 60}, {140, 140, 140}, {220, 220, 220}};

// Clamping comes before the shifts because a channel outside 0..255 would spill into its
// neighbours. The result is 0x00RRGGBB, the layout that EncodePicture takes apart again.
DWORD Pack(const Rgb& c) {
    return DWORD(std::clamp(c.r, 0, 255)) << 16 | DWORD(std::clamp(c.g, 0, 255)) << 8 |
           DWORD(std::clamp(c.b, 0, 255));
}

// Writes kRampLength entries from `first` on. The five ramps start at 16, 64, 112, 160 and 208, so
// the last one ends exactly at 255; a longer ramp would run past the palette.
void FillRamp(std::array<DWORD, 256>& pal, int first, const Ramp& ramp) {
    for (int i = 0; i < kRampLength; ++i) {
        const double t = double(i) / (kRampLength - 1);
        const Rgb& a = t < 0.5 ? ramp.dark : ramp.mid;
        const Rgb& b = t < 0.5 ? ramp.mid : ramp.light;
        // Rescales each half to 0..1 between its own two stops. Entry 0 is exactly dark and entry
        // 47 exactly light, but mid falls between two entries: 23 has u = 0.98 in the lower half
        // and 24 has u = 0.02 in the upper.
        const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
        pal[first + i] =
            Pack({int(std::lround(a.r + (b.r - a.r) * u)), int(std::lround(a.g + (b.g - a.g) * u)),
                  int(std::lround(a.b + (b.b - a.b) * u))});
    }
}

// ---- Noise: integer hashing, so every run and machine draws the same ----

double Hash(int x, int y, int seed) {
    // The unsigned casts matter: negative coordinates convert to a defined value and the products
    // wrap modulo 2^32, where signed overflow would be undefined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by their largest value, so both 0 and 1 can occur.
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Blends the hashes of the four surrounding lattice points. Neighbouring cells share their corner
// values, so the result has no jumps, and it stays within 0..1 because the weights do.
double ValueNoise(double x, double y, int seed) {
    // Floor rather than a plain cast, which would round towards zero and fold the cells on either
    // side of 0 together for negative input.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    // The smoothstep weights have zero slope at 0 and 1, which hides the lattice lines that
    // straight interpolation would show.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Adds layers of noise, each about twice as fine and half as strong as the one before.
double Fbm(double x, double y, int seed, int octaves = 4) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed, so the layers do not repeat one pattern at smaller scales.
        sum += amp * ValueNoise(x, y, seed + i * 101);
        norm += amp;
        // A factor slightly off 2 keeps the lattice points of successive octaves from lining up.
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    // Dividing by the summed weights (0.9375 for four octaves) brings the result back to 0..1, so
    // callers can subtract 0.5 to get a centred variation whatever the octave count.
    return sum / norm;
}

constexpr double kPi = 3.14159265358979323846;

// The texture's place on its ramp (0..1) at (u, v), in square units; `cell` tells squares
// apart (the frame is -1), `along` turns wood grain and brushing.
double TextureAt(Texture t, double u, double v, int cell, int seed, bool along) {
    // Swapping the two axes is all that turns the grain; textures that use only u and v ignore
    // `along`.
    const double a = along ? u : v, c = along ? v : u;  // along and across the grain
    // Gives each square its own noise. For the frame, cell -1 makes the offset zero, so s equals
    // seed.
    const int s = seed + (cell + 1) * 7919;
    switch (t) {
        case Texture::kWood:
        case Texture::kEyeWood: {
            // The ring count grows mainly across the grain, at 2.2 per square, and slowly varying
            // noise bends the lines.
            const double rings = c * 2.2 + Fbm(a * 0.35, c * 1.2, s) * 2.6;
            double w = 0.5 + 0.5 * std::sin(2 * kPi * rings);
            // The sine is first moved to 0..1 because a negative base with the exponent 1.6 would
            // give NaN. The last term adds fine streaks: its noise changes far faster across the
            // grain (14) than along it (0.6).
            w = 0.35 + 0.45 * std::pow(w, 1.6) + 0.25 * (Fbm(a * 0.6, c * 14, s + 3) - 0.5);
            if (t == Texture::kEyeWood) {
                const double ex = a * 5, ey = c * 5;
                const int gx = int(std::floor(ex)), gy = int(std::floor(ey));
                // The square is divided into a 5 x 5 grid of cells, and a hash above 0.55 gives a
                // cell an eye, so a little under half of them have one. The darkening is 0.35 at
                // the cell's centre and fades to nothing at radius 0.16, so an eye cannot reach
                // its cell's border.
                if (Hash(gx, gy, s + 5) > 0.55) {
                    const double dx = ex - gx - 0.5, dy = ey - gy - 0.5;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    if (d < 0.16)
                        w -= 0.35 * (1 - d / 0.16);
                }
            }
            return w;
        }
        case Texture::kBurl: {
            const double n = Fbm(u * 1.6, v * 1.6, s, 5);
            // Feeding noise into a sine makes closed, swirling contour bands instead of straight
            // grain.
            return 0.45 + 0.35 * std::sin(14 * n + 3 * Fbm(u * 4, v * 4, s + 9)) +
                   0.1 * (Fbm(u * 9, v * 9, s + 4) - 0.5);
        }
        case Texture::kMetal: {
            // The sheen runs diagonally, and adding `cell` shifts its phase so that neighbouring
            // squares catch the light differently.
            const double sheen = 0.5 + 0.25 * std::sin((u + v) * 1.3 + cell);
            // The factor 40 across against 0.4 along stretches the noise into thin brushed lines.
            return sheen + 0.35 * (Fbm(a * 0.4, c * 40, s, 3) - 0.5);
        }
        case Texture::kCarpet: {
            const double px = u * 16, py = v * 16;  // threads
            const double weave = std::sin(px * kPi) * std::sin(py * kPi);
            const double fu = u - std::floor(u) - 0.5, fv = v - std::floor(v) - 0.5;
            const double diamond = std::abs(fu) + std::abs(fv);
            // The sum of the two absolute distances is constant along a diamond, so this band of
            // values draws a diamond outline, not a filled shape.
            const double motif = diamond > 0.22 && diamond < 0.3 ? 0.3 : 0;
            return 0.55 + 0.18 * weave + motif + 0.1 * (Fbm(u * 3, v * 3, s) - 0.5);
        }
        case Texture::kMarble:
        case Texture::kJade: {
            // Uses seed, not s, so the veins run on from one square to the next as through a
            // single slab, while the cloud below differs from square to square.
            const double turb = Fbm(u * 0.9, v * 0.9, seed, 5);
            // The value is 1 where the sine crosses zero and falls off on both sides. The high
            // powers below keep only the narrow peak: marble darkens along it, jade brightens.
            const double vein = 1 - std::abs(std::sin((u * 0.8 + v * 0.6) * 2.2 + turb * 9));
            const double cloud = Fbm(u * 2.5, v * 2.5, s, 4);
            if (t == Texture::kJade)
                return 0.3 + 0.55 * cloud + 0.25 * std::pow(vein, 12);
            return 0.62 + 0.3 * (cloud - 0.5) - 0.75 * std::pow(vein, 10);
        }
        case Texture::kDeco: {
            const double fu = u - std::floor(u) - 0.5, fv = v - std::floor(v) - 0.5;
            const double d = std::max(std::abs(fu), std::abs(fv));
            const double steps[] = {0.62, 0.5, 0.78, 0.55, 0.9};
            // Picks one of five nested square bands, each 0.1 wide. At the outer edge d is 0.5,
            // which would give index 5, so the minimum keeps it on the last entry.
            return steps[std::min(4, int(d / 0.1))] + 0.04 * (Fbm(u * 8, v * 8, s) - 0.5);
        }
        case Texture::kFlat:
            return 0.6 + 0.08 * (Fbm(u * 6, v * 6, s) - 0.5);
    }
    // Each enumerator returns above, so this serves only a value outside the enumeration.
    return 0.5;
}

BYTE RampIndex(int ramp, double t) {
    return BYTE(ramp + std::clamp(int(std::lround(t * (kRampLength - 1))), 0, kRampLength - 1));
}

// Glyphs of the coordinate labels, strokes in a 4 x 6 box.
QPainterPath Glyph(char ch) {
    // A bar separates strokes, a space separates points and a comma separates x from y, which
    // grows downwards. Every point needs both numbers, as the parser reads two fields without
    // checking.
    static const char* const kStrokes[] = {
        // A..H
        "0,6 2,0 4,6|0.7,4 3.3,4",
        "0,0 0,6 3,6 4,5 4,4 3,3 0,3|0,0 3,0 4,1 4,2 3,3",
        "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5",
        "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0",
        "4,0 0,0 0,6 4,6|0,3 3,3",
        "4,0 0,0 0,6|0,3 3,3",
        "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.5 2.5,3.5",
        "0,0 0,6|4,0 4,6|0,3 4,3",
        // 1..8
        "1,1 2,0 2,6|1,6 3,6",
        "0,1 1,0 3,0 4,1 4,2 0,6 4,6",
        "0,1 1,0 3,0 4,1 4,2 3,3 1.5,3|3,3 4,4 4,5 3,6 1,6 0,5",
        "3,6 3,0 0,4 4,4",
        "4,0 0,0 0,3 3,3 4,4 4,5 3,6 0,6",
        "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3",
        "0,0 4,0 1.5,6",
        "1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3",
    };
    // Letters take entries 0..7 and digits 8..15, so '3' gives 10. Other characters index outside
    // the table; LabelCover passes only A..H and 1..8.
    const int index = ch >= 'A' && ch <= 'H' ? ch - 'A' : ch - '1' + 8;
    QPainterPath path;
    for (const QString& stroke : QString::fromLatin1(kStrokes[index]).split('|')) {
        bool first = true;
        for (const QString& point : stroke.split(' ')) {
            const QStringList xy = point.split(',');
            const QPointF p(xy[0].toDouble(), xy[1].toDouble());
            if (first)
                path.moveTo(p);
            else
                path.lineTo(p);
            first = false;
        }
    }
    return path;
}

// Cover (0..255) of the labels a..h and 1..8 in the frame, as seen from White (variant 1) or
// Black (2).
QImage LabelCover(const Size2D& s, int width, int variant) {
    // Only the alpha channel is used later: with a white pen on transparent ground, it is the
    // antialiased cover of each pixel.
    QImage img(width, width, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The height follows the frame width but never drops below 6 pixels, one per glyph unit; the
    // frame of 26 gives 10.92.
    const double h = std::max(6.0, s.origin * 0.42);  // glyph height
    const double scale = h / 6;
    p.setPen(QPen(Qt::white, std::max(1.0, h / 7.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto put = [&](char ch, double cx, double cy) {
        p.save();
        // Half of the 4 x 6 glyph box is 2 by 3 units, so this puts the box's centre on (cx, cy).
        p.translate(cx - 2 * scale, cy - 3 * scale);
        p.scale(scale, scale);
        QPen pen = p.pen();
        // The painter's scale also multiplies the pen width, so dividing by it first keeps the
        // stroke at its intended pixel width. The save and restore pair stops this from building
        // up over the 16 labels.
        pen.setWidthF(pen.widthF() / scale);
        p.setPen(pen);
        p.drawPath(Glyph(ch));
        p.restore();
    };
    for (int i = 0; i < 8; ++i) {
        // Reversing the counter turns both axes at once. For i = 0, variant 1 puts A at the left
        // and 8 at the top, and variant 2 puts H and 1 there.
        const int k = variant == 2 ? 7 - i : i;
        const double centre = s.origin + s.square * (i + 0.5);
        put(char('A' + k), centre, width - s.origin / 2.0);  // files below
        put(char('8' - k), s.origin / 2.0, centre);          // ranks at the left
    }
    return img;
}

}  // namespace

// Only negative values select the neutral ramps; larger indexes are not checked against the
// tables. The fixed entries do not depend on the arguments, so marker and null pixels mean the
// same colours under any board's palette.
std::array<DWORD, 256> Palette2D(int style, int board) {
    std::array<DWORD, 256> pal{};
    pal[kIndexKey] = 0xFF00FF;
    pal[kIndexBlack] = 0x000000;
    pal[kIndexWhite] = 0xFFFFFF;
    pal[kIndexMarker] = Pack({70, 225, 60});
    pal[kIndexMarkerDark] = Pack({16, 100, 20});
    pal[kIndexRed] = Pack({215, 35, 30});
    pal[kIndexRedDark] = Pack({110, 0, 0});
    pal[kIndexHalo] = Pack({255, 222, 40});
    for (int i = 8; i < 16; ++i)
        pal[i] = Pack({(i - 8) * 36, (i - 8) * 36, (i - 8) * 36});
    const Ramp* pieces = style >= 0 ? kPieceRamps[style] : kNeutralPieces;
    FillRamp(pal, kRampWhitePieces, pieces[0]);
    FillRamp(pal, kRampBlackPieces, pieces[1]);
    if (board >= 0) {
        FillRamp(pal, kRampLight, kBoardLooks[board].light);
        FillRamp(pal, kRampDark, kBoardLooks[board].dark);
        FillRamp(pal, kRampFrame, kBoardLooks[board].frame);
    } else {
        for (int r : {kRampLight, kRampDark, kRampFrame})
            FillRamp(pal, r, kNeutralBoard);
    }
    return pal;
}

// The name runs style, size, board, unlike the parameter order. The leading std::string makes the
// first plus a concatenation instead of an addition of pointers.
std::string SetName2D(int size, int style, int board) {
    return std::string(kPieceStyles2D[style].code) + kSizes2D[size].code + kBoards2D[board].code;
}

std::string SetArchivePath2D(int size, int style, int board) {
    return std::string("disc1/sets2d/") + kSizes2D[size].code + "/" + kPieceStyles2D[style].code +
           "/" + SetName2D(size, style, board) + ".bag";
}

// `piece` must be 0..5 and `n` a single digit. For the set "OS37OW", piece 5 and n 3 give
// "OS37OWq3.bmp".
std::string PieceMember2D(const std::string& set, int piece, int n) {
    return set + "prnbkq"[piece] + char('0' + n) + ".bmp";
}

// The pixels depend on size, board and variant only; `style` changes just the piece ramps in the
// palette, so that pieces of that style can be pasted on.
Picture DrawBoard2D(int size, int board, int style, int variant) {
    const Size2D& s = kSizes2D[size];
    const BoardLook& look = kBoardLooks[board];
    Picture pic;
    pic.width = pic.height = 2 * s.origin + 8 * s.square;
    pic.palette = Palette2D(style, board);
    // The fill is only a starting value: each pixel is overwritten below, so a finished board
    // contains no key index.
    pic.pixels.assign(std::size_t(pic.width) * pic.height, kIndexKey);
    // Separates boards that share a texture, such as the three wood ones. The variant is left out,
    // so the labelled pictures have the same grain as the plain one.
    const int seed = 1000 + board * 37;
    const int inner0 = s.origin, inner1 = s.origin + 8 * s.square;  // the playing area
    // The frame's labels sit in a ramp position that stands out from the frame.
    const Rgb& frameMid = look.frame.mid;
    // A brightness sum with weights 3, 6 and 1, so 1400 stands for an average level of 140.
    // Classic Marble's frame gives 420 + 840 + 145 = 1405 and gets black labels; oak's gives 710
    // and gets white ones.
    const bool darkLabels = frameMid.r * 3 + frameMid.g * 6 + frameMid.b > 1400;
    QImage cover;
    if (variant)
        cover = LabelCover(s, pic.width, variant);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            const double u = double(x) / s.square, v = double(y) / s.square;
            const bool inside = x >= inner0 && x < inner1 && y >= inner0 && y < inner1;
            if (inside) {
                const int col = (x - inner0) / s.square, row = (y - inner0) / s.square;
                // The top-left square is light. Turning a chessboard half round keeps its colours,
                // so the same squares serve the views from White's and from Black's side.
                const bool light = (row + col) % 2 == 0;
                // Passing `light` as the grain direction makes light and dark squares run at right
                // angles to each other, and the cell number 0..63 gives each its own noise.
                const double t = TextureAt(look.texture, u, v, row * 8 + col, seed, light);
                pic.At(x, y) = RampIndex(light ? kRampLight : kRampDark, t);
                continue;
            }
            // The frame: its texture, a lit outer bevel, a dark line round the squares.
            const int edge = std::min({x, y, pic.width - 1 - x, pic.height - 1 - y});
            // Counts pixels outward from the playing area, with 0 for those touching it. Taking
            // the maximum carries the line round the corners as well.
            const int gap = std::max({inner0 - 1 - x, inner0 - 1 - y, x - inner1, y - inner1});
            const bool horizontal = y < inner0 || y >= inner1;
            // The grain follows the strip: along x at the top and bottom, corners included, and
            // along y at the sides. Deco's nested squares are replaced by brushed metal here.
            double t = TextureAt(look.texture == Texture::kDeco ? Texture::kMetal : look.texture, u,
                                 v, -1, seed + 11, horizontal);
            if (edge < 2)
                t = 0.92;
            else if (edge < 3)
                t = 0.15;
            // Comes before the label test, so a label cannot break the black line.
            if (gap == 0) {
                pic.At(x, y) = kIndexBlack;
                continue;
            }
            if (gap == 1)
                t = std::min(1.0, t + 0.3);
            // Labels: black or white where they cover the frame, the ramp's end at their rim.
            const int a = variant ? qAlpha(cover.pixel(x, y)) : 0;
            // An indexed pixel cannot blend, so the cover is cut into steps: from 120 the full
            // label colour, from 40 to 119 the nearest end of the frame ramp, and below that the
            // plain frame.
            if (a >= 120) {
                pic.At(x, y) = darkLabels ? kIndexBlack : kIndexWhite;
                continue;
            }
            if (a >= 40)
                t = darkLabels ? 0.0 : 1.0;
            pic.At(x, y) = RampIndex(kRampFrame, t);
        }
    }
    return pic;
}

Picture DrawMarker2D(int size) {
    const Size2D& s = kSizes2D[size];
    Picture pic;
    // A shift of -1 makes the marker as large as the square; lower values let it stick out and
    // higher ones inset it. For size 1 this is 28 - 2 * (-3 + 1) = 32, for size 3 it is 48 - 4 =
    // 44.
    pic.width = pic.height = s.square - 2 * (s.markerShift + 1);
    pic.palette = Palette2D(-1, -1);
    pic.pixels.assign(std::size_t(pic.width) * pic.height, kIndexKey);
    // A width of 44 gives a band of 4: a dark line at each side with two bright ones between.
    const int band = std::max(2, pic.width / 10);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const int edge = std::min({x, y, pic.width - 1 - x, pic.height - 1 - y});
            // Leaving the four corner pixels on the key rounds the frame and also keeps the
            // top-left pixel transparent, which a sprite needs.
            const bool corner = (x < 1 || x >= pic.width - 1) && (y < 1 || y >= pic.height - 1);
            if (edge < band && !corner)
                pic.At(x, y) = edge == 0 || edge == band - 1 ? kIndexMarkerDark : kIndexMarker;
        }
    return pic;
}

Picture DrawNullPicture() {
    Picture pic;
    pic.width = pic.height = 30;
    pic.palette = Palette2D(-1, -1);
    pic.pixels.assign(std::size_t(pic.width) * pic.height, kIndexKey);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // 14.5 is the middle of pixels 0..29, so the ring is symmetrical. The corners are
            // about 20.5 away, outside the ring, and stay transparent.
            const double dx = x - 14.5, dy = y - 14.5;
            const double d = std::sqrt(dx * dx + dy * dy);
            const bool ring = d > 10 && d < 14;
            // dx + dy is constant along lines rising to the right. The limit of 12 runs the bar
            // into the ring, which starts at 10, without reaching its outer edge.
            const bool bar = std::abs(dx + dy) < 2.2 && d < 12;  // a slash across the ring
            if (ring || bar)
                pic.At(x, y) = d > 13 ? kIndexRedDark : kIndexRed;
        }
    return pic;
}

Picture DrawDialogBackground() {
    Picture pic;
    pic.width = 640;
    pic.height = 480;
    // A blue-to-violet night backdrop under a soft warm stage light, a row of piano keys. The
    // palette is 15 backdrop shades x 16 light strengths (index 16 * light + shade + 1), then
    // black and white for the keys.
    auto mix = [](double a, double b, double t) { return int(std::lround(a + (b - a) * t)); };
    // Shade 0..14 plus one never gives a multiple of 16, which leaves 0 and 16 free for the key
    // colours set below. Light 3 with shade 5 is index 54, and the largest is 240 + 14 + 1 = 255.
    for (int light = 0; light < 16; ++light)
        for (int shade = 0; shade < 15; ++shade) {
            const double t = shade / 14.0, l = light / 15.0;
            const double r = 10 + 90 * t, g = 8 + 30 * t, b = 40 + 160 * t;
            // The factor 0.85 stops the strongest light short of the warm colour, so some of the
            // backdrop's hue remains.
            pic.palette[16 * light + shade + 1] =
                Pack({mix(r, 250, l * 0.85), mix(g, 214, l * 0.85), mix(b, 150, l * 0.85)});
        }
    pic.palette[0] = 0x000000;
    pic.palette[16] = 0xFFFFFF;
    pic.pixels.assign(std::size_t(pic.width) * pic.height, 0);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            BYTE index;
            if (y >= 400) {
                const int key = x % 32;
                index = key < 2 ? 0 : 16;
                // White keys are 32 pixels wide. A black key covers the last 8 of one and joins
                // the 2-pixel gap of the next; leaving out keys 2 and 6 of each seven gives the
                // groups of two and three found on a keyboard.
                if (y < 448 && (x / 32) % 7 != 2 && (x / 32) % 7 != 6 && key >= 24)
                    index = 0;  // the black keys
            } else {
                const double dx = (x - 470) / 190.0, dy = (y - 170) / 170.0;
                // An elliptical distance from the light's centre: full strength up to 0.15,
                // nothing from 1.15 on. The clamp also keeps the base of the power below from
                // being negative.
                const double spot = std::clamp(1.15 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
                const double t =
                    0.25 + 0.5 * (1 - double(y) / 400) + 0.15 * (Fbm(x / 60.0, y / 60.0, 77) - 0.5);
                const int shade = std::clamp(int(t * 15), 0, 14);
                // Multiplying by 15.99 lets a spot of exactly 1 truncate to 15, the last light
                // level.
                const int light = std::clamp(int(std::pow(spot, 1.5) * 15.99), 0, 15);
                index = BYTE(16 * light + shade + 1);
            }
            pic.At(x, y) = index;
        }
    return pic;
}

// Converts to the bitmap class so that the BMP bytes come from the shared writer. The palette must
// be set entry by entry because RGBQUAD stores blue first.
std::vector<BYTE> EncodePicture(const Picture& picture) {
    CDIB dib(picture.width, picture.height);
    RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < 256; ++i) {
        const DWORD c = picture.palette[i];
        table[i].rgbRed = BYTE(c >> 16);
        table[i].rgbGreen = BYTE(c >> 8);
        table[i].rgbBlue = BYTE(c);
        table[i].rgbReserved = 0;
    }
    // The picture's rows are packed without padding, so each is copied to the address the bitmap
    // reports for it; one copy of the whole block would assume the same row stride and direction.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(dib.GetPixelAddress(0, y), &picture.pixels[std::size_t(y) * picture.width],
                    std::size_t(picture.width));
    return EncodeBitmap(dib);
}

// Packs 3 boards and 24 pieces. Once an Add fails, `ok` stops both loops and the result is empty,
// which AddArchiveJob reports as an error instead of writing a file.
std::vector<BYTE> BuildSetArchive2D(int size, int style, int board) {
    const std::string set = SetName2D(size, style, board);
    BagPacker packer;
    bool ok = packer.Add(set + ".bmp", EncodePicture(DrawBoard2D(size, board, style, 0))) &&
              packer.Add(set + "c1.bmp", EncodePicture(DrawBoard2D(size, board, style, 1))) &&
              packer.Add(set + "c2.bmp", EncodePicture(DrawBoard2D(size, board, style, 2)));
    // The picture number carries both choices: odd is black and 3 or more is raised, so 1 to 4 are
    // black, white, black raised and white raised. BoardConfig2D must use the same numbering.
    for (int piece = 0; piece < 6 && ok; ++piece)
        for (int n = 1; n <= 4 && ok; ++n)
            ok = packer.Add(
                PieceMember2D(set, piece, n),
                EncodePicture(DrawPiece2D(size, style, board, piece, n % 2 == 1, n >= 3)));
    return ok ? packer.Build() : std::vector<BYTE>{};
}

// One marker per row of kSizes2D, named by its code. A failed Add gives up at once with an empty
// result, the same failure signal as for the set archives.
std::vector<BYTE> BuildTilesArchive() {
    BagPacker packer;
    for (int size = 0; size < int(kSizes2D.size()); ++size)
        if (!packer.Add(std::string("tile") + kSizes2D[size].code + ".bmp",
                        EncodePicture(DrawMarker2D(size))))
            return {};
    return packer.Build();
}

// The conditions run in order and stop at the first failure, so later pictures are then not even
// drawn.
std::vector<BYTE> BuildGfxArchive() {
    BagPacker packer;
    if (!packer.Add("null.bmp", EncodePicture(DrawNullPicture())) ||
        !packer.Add("jazzman.bmp", EncodePicture(DrawDialogBackground())) ||
        !packer.Add("sprite.bmp", EncodePicture(DrawTestSprite())))
        return {};
    return packer.Build();
}

std::vector<BYTE> BuildPreviewArchive2D() {
    // The sheet's preview of a board: the small board with Staunton pieces in their places.
    const int size = 1, style = 2;
    const Size2D& s = kSizes2D[size];
    BagPacker packer;
    // Queen (5) stands before king (4) because the columns run from a to h and the table of
    // letters has k before q.
    const int back[8] = {1, 2, 3, 5, 4, 3, 2, 1};  // "prnbkq" indexes from a to h
    for (int board = 0; board < int(kBoards2D.size()); ++board)
        for (int variant : {0, 1}) {
            // A fresh board for each variant, drawn with the pieces' own style so that the copied
            // ramp indexes show the right colours.
            Picture pic = DrawBoard2D(size, board, style, variant);
            auto put = [&](int piece, bool black, int col, int row) {
                const Picture p = DrawPiece2D(size, style, board, piece, black, false);
                // The offsets are added to the square's corner; at this size they are -1 and -2,
                // so the first piece starts at (25, 24). At does no bounds check, so a piece has
                // to fit inside the picture.
                const int x0 = s.origin + col * s.square + s.xOffset;
                const int y0 = s.origin + row * s.square + s.yOffset;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        if (p.At(x, y) != p.At(0, 0))
                            pic.At(x0 + x, y0 + y) = p.At(x, y);
            };
            // Row 0 is the top, so Black's pieces stand there and White's at the bottom, matching
            // the White-side labels of variant 1.
            for (int col = 0; col < 8; ++col) {
                put(back[col], true, col, 0);
                put(0, true, col, 1);
                put(0, false, col, 6);
                put(back[col], false, col, 7);
            }
            // The literal "29" is the code of size 1 and has to change together with `size`.
            const std::string name =
                std::string(kBoards2D[board].code) + "29" + (variant ? "c1" : "") + ".bmp";
            if (!packer.Add(name, EncodePicture(pic)))
                return {};
        }
    return packer.Build();
}

// Fills a fixed-offset record that starts as zeros, so gaps such as bytes 344..357 stay zero. The
// text fields must not overlap: the last begins at 694 and its 42 bytes end exactly at 736.
std::array<BYTE, kBoardConfigSize> BoardConfig2D(int size, int style, int board,
                                                 bool colourVariant) {
    std::array<BYTE, kBoardConfigSize> r{};
    // Writes the low byte first, whatever the byte order of the machine.
    auto u32 = [&r](std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            r[at + i] = BYTE(v >> (8 * i));
    };
    // Copies at most room - 1 bytes, so a zero from the initial fill always ends the text; a
    // longer string is cut without notice.
    auto text = [&r](std::size_t at, std::size_t room, const std::string& s) {
        std::memcpy(&r[at], s.data(), std::min(s.size(), room - 1));
    };
    const std::string set = SetName2D(size, style, board);
    u32(0, 0);  // two-dimensional
    u32(12, colourVariant ? 1 : 0);
    // The folder is stored with backslashes and without the disc prefix, unlike the path made by
    // SetArchivePath2D.
    text(28, 260,
         std::string("sets2d\\") + kSizes2D[size].code + "\\" + kPieceStyles2D[style].code + "\\");
    text(288, 14, set + ".bag");
    text(302, 14, std::string(kSizes2D[size].code) + ".dat");
    text(316, 28, set + (colourVariant ? "c1.bmp" : ".bmp"));
    // Maps the record's table order to the picture numbers used in the archive. Each table holds
    // six names of 14 bytes, so piece 4 of table 1 lies at 358 + 84 + 56 = 498 and names picture
    // 4.
    const int tables[4] = {2, 4, 1, 3};  // white, white raised, black, black raised
    for (int t = 0; t < 4; ++t)
        for (int piece = 0; piece < 6; ++piece)
            text(358 + t * 84 + piece * 14, 14, PieceMember2D(set, piece, tables[t]));
    text(694, 42, "2d custom board");
    return r;
}

// The literal indexes give the set "OS37OW" with its "c1" board. The jobs for both copies of
// "quick2d.cfg" write these bytes and hash them into their keys.
std::array<BYTE, kBoardConfigSize> DefaultBoardConfig2D() {
    return BoardConfig2D(2, 2, 11, true);
}

}  // namespace content
