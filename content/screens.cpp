// The pictures of the opponent screens. Each is painted in 32-bit colour with Qt's painter
// (shapes only: the texts use our own pixel font) and then reduced to the shared palette with
// an ordered dither, so gradients keep their look in 233 colours and flat colours stay exact.
#include "content/screens.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

#include "content/screen_font.h"
#include "media/bag_archive.h"
#include "resources/opponent_screens.h"

namespace content {

namespace os = opponent_screens;

namespace {

// The cube fills entries 1..216 and the grey ramp 217..232. ScreenPalette writes this layout and
// Quantize computes indices into it, so both depend on these constants.
constexpr int kCubeFirst = 1;  // 6 x 6 x 6 cube: index 1 + 36 r + 6 g + b
constexpr int kGreyFirst = kCubeFirst + 216;
constexpr int kGreys = 16;
// Opaque magenta. In a sprite it turns into the transparent key; in a plain picture it is an
// ordinary cube colour, 1 + 36 x 5 + 5 = 186.
constexpr QRgb kKeyColor = 0xFFFF00FF;

int GreyValue(int i) {
    return 8 + 16 * i;  // 8 .. 248, between the cube's greys
}

// A colour of the cube from its levels 0..5.
QColor Cube(int r, int g, int b) {
    // Channels in steps of 51 are exact palette entries, so Quantize leaves such colours
    // undithered: Cube(5, 4, 0) is (255, 204, 0) and lands on 1 + 180 + 24 = 205 at every pixel.
    return QColor(r * 51, g * 51, b * 51);
}

const QColor kWhite = Cube(5, 5, 5);
const QColor kBlack = Cube(0, 0, 0);
const QColor kGold = Cube(5, 4, 0);  // the portraits' frame: nothing else is painted in it
const QColor kInk = Cube(5, 5, 4);

// 32-bit FNV-1a; the multiplication is meant to wrap. Unlike std::hash it gives the same value
// with every library, so a name gets the same colours on each machine. Any change here recolours
// all portraits and cards.
std::uint32_t Hash(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// The 4 x 4 ordered-dither matrix: each of 0..15 appears once, spread so that neighbouring pixels
// get very different thresholds.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Maps a colour to a palette index; x and y matter only for the dither. Alpha is ignored, so
// transparency has to be settled before the call.
BYTE Quantize(QRgb c, int x, int y) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Greys that are not cube levels take the nearest entry without dithering. Greys that are
    // multiples of 51 fall through to the cube code, which hits them exactly.
    if (r == g && g == b && r % 51 != 0) {
        // Greys: the nearest of the ramp and the cube's six.
        int best = kCubeFirst + 43 * ((r + 25) / 51),
            bestDistance = std::abs(r - (r + 25) / 51 * 51);
        // The search starts from the nearest cube grey, and a ramp grey must be strictly closer to
        // replace it. For r = 60 the cube offers 51, at distance 9, and the ramp 56, at distance
        // 4, so the result is 217 + 3 = 220.
        for (int i = 0; i < kGreys; ++i)
            if (std::abs(r - GreyValue(i)) < bestDistance) {
                bestDistance = std::abs(r - GreyValue(i));
                best = kGreyFirst + i;
            }
        return BYTE(best);
    }
    // Runs from 1/32 to 31/32 and never reaches 0 or 1, so a channel exactly on a level is never
    // pushed up to the next.
    const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
    // Picks the level below or above by comparing the fraction with the pixel's threshold. For v =
    // 70 the scaled value is about 1.37, so 6 of the 16 matrix cells give level 2 and the other 10
    // give level 1, which averages close to the wanted shade.
    auto level = [threshold](int v) {
        const double scaled = v * 5 / 255.0;
        const int low = int(std::floor(scaled));
        return std::min(5, low + (scaled - low > threshold ? 1 : 0));
    };
    return BYTE(kCubeFirst + 36 * level(r) + 6 * level(g) + level(b));
}

// The image on the shared palette; with `sprite`, pixels that are not opaque become the key.
Picture ToPicture(const QImage& source, bool sprite) {
    // One known format, with colours not multiplied by alpha, so the key comparison and the
    // quantizing below see the true colour of half-covered pixels.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Picture pic;
    pic.width = image.width();
    pic.height = image.height();
    pic.palette = ScreenPalette();
    pic.pixels.resize(std::size_t(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // Sprites have no partial transparency: an antialiased edge pixel with alpha 128 or
            // more becomes fully opaque in its own colour, and one below that becomes the key.
            const QRgb c = image.pixel(x, y);
            pic.At(x, y) =
                sprite && (qAlpha(c) < 128 || c == kKeyColor) ? kScreenKey : Quantize(c, x, y);
        }
    // A sprite's top-left pixel is the key whatever was painted there, so a drawing that reaches
    // this corner loses one pixel.
    if (sprite)
        pic.At(0, 0) = kScreenKey;
    return pic;
}

// A new QImage holds undefined pixels, so the fill is needed even when the caller paints all over
// it. Sprites pass a fill with alpha 0.
QImage NewImage(int w, int h, QColor fill) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// A backdrop: a vertical gradient from `top` to `bottom` with a soft light at (cx, cy).
void Backdrop(QImage& image, QColor top, QColor bottom, QPointF light) {
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    // Past its radius a gradient keeps its last colour, here with alpha 0, so the glow fades out
    // at 0.6 of the width and leaves the rest of the backdrop as it was.
    QRadialGradient glow(light, image.width() * 0.6);
    glow.setColorAt(0, QColor(255, 230, 170, 90));
    glow.setColorAt(1, QColor(255, 230, 170, 0));
    p.fillRect(image.rect(), glow);
}

// Draws nested one-pixel rings inwards, so the frame stays inside r and covers the edge of what is
// there. Plain filled strips without antialiasing keep the colour exact, and an exact cube colour
// is not dithered later.
void Frame(QImage& image, const QRect& r, QColor color, int width) {
    QPainter p(&image);
    for (int i = 0; i < width; ++i) {
        const QRect ring = r.adjusted(i, i, -i, -i);
        p.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), color);
        p.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), color);
        p.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), color);
        p.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), color);
    }
}

// The two-pixel pen lies half on each side of the outline; insetting the rectangle by one keeps
// the border inside r. A fill with alpha lets the backdrop show through.
void Panel(QImage& image, const QRect& r, QColor fill) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 10, 10);
}

// ---- Portraits ---------------------------------------------------------------------------------

bool Has(const std::string& name, const char* word) {
    // A plain substring test: the name must already be lower case, and a word also matches inside
    // a longer one, as "prince" does in "princess". Check a new word against all the names.
    return name.find(word) != std::string::npos;
}

// Only the hue, 0..359, comes from the hash, taken from the bits above `shift`; saturation and
// value are the caller's. Different shifts give one name several hues.
QColor FromHash(std::uint32_t h, int shift, int saturation, int value) {
    return QColor::fromHsv(int((h >> shift) % 360), saturation, value);
}

// One head of a portrait at (cx, cy) with radius r (height 1.2 r).
void Head(QPainter& p, const std::string& name, double cx, double cy, double r) {
    // Everything below is painted from back to front, so the order of the blocks decides what
    // covers what. Sizes are fractions of r, which lets the same code serve small and large
    // portraits, and the choices depend on the name alone.
    const std::uint32_t h = Hash(name);
    static const QColor skins[] = {QColor(244, 208, 176), QColor(226, 180, 140),
                                   QColor(190, 140, 100), QColor(140, 96, 64),
                                   QColor(250, 222, 200)};
    QColor skin = skins[h % 5];
    // Hue 20..49 and value 40..199, so hair runs from dark brown to light blond.
    QColor hair = QColor::fromHsv(int(20 + (h >> 8) % 30), 160, int(40 + (h >> 12) % 160));
    const bool robot = Has(name, "robot"), alien = Has(name, "alien");
    const bool furry = Has(name, "gorilla"), monster = Has(name, "monster");
    // These override the hashed skin; when several words match, the last one wins.
    if (alien)
        skin = QColor(120, 200, 110);
    if (robot)
        skin = QColor(170, 178, 190);
    if (furry)
        skin = QColor(70, 56, 48);
    if (monster)
        skin = QColor(140, 90, 170);
    if (Has(name, "betty") || Has(name, "scientist") || Has(name, "abbot"))
        hair = QColor(220, 220, 225);

    p.setPen(Qt::NoPen);
    // Long hair behind the head.
    if (Has(name, "queen") || Has(name, "princess") || Has(name, "katie") || Has(name, "sally") ||
        Has(name, "bizby")) {
        p.setBrush(hair);
        p.drawRoundedRect(QRectF(cx - r * 1.05, cy - r * 0.9, r * 2.1, r * 2.0), r * 0.5, r * 0.5);
    }
    if (Has(name, "abbot")) {  // a hood
        p.setBrush(QColor(110, 80, 50));
        p.drawEllipse(QPointF(cx, cy), r * 1.3, r * 1.45);
    }
    // The face.
    p.setBrush(skin);
    // A robot's head is a rounded box; the others are ellipses, with the alien's wider and taller.
    if (robot)
        p.drawRoundedRect(QRectF(cx - r, cy - r * 1.1, r * 2, r * 2.2), r * 0.2, r * 0.2);
    else
        p.drawEllipse(QPointF(cx, cy), r * (alien ? 0.95 : 0.85), r * (alien ? 1.25 : 1.1));
    if (furry) {
        p.setBrush(QColor(150, 120, 100));
        p.drawEllipse(QPointF(cx, cy + r * 0.4), r * 0.55, r * 0.45);
    }
    // Short hair on top.
    if (!robot && !alien && !Has(name, "abbot") && !Has(name, "samurai")) {
        p.setBrush(hair);
        // A closed crescent: the first curve arches over the skull from left to right, the second
        // returns along the hairline and leaves the forehead free.
        QPainterPath top;
        top.moveTo(cx - r * 0.88, cy - r * 0.1);
        top.cubicTo(cx - r * 0.9, cy - r * 1.35, cx + r * 0.9, cy - r * 1.35, cx + r * 0.88,
                    cy - r * 0.1);
        top.cubicTo(cx + r * 0.5, cy - r * 0.75, cx - r * 0.5, cy - r * 0.75, cx - r * 0.88,
                    cy - r * 0.1);
        p.drawPath(top);
    }
    // Eyes.
    const double ey = cy - r * 0.15, ex = r * 0.35;
    if (alien) {
        p.setBrush(kBlack);
        p.drawEllipse(QPointF(cx - ex, ey), r * 0.25, r * 0.35);
        p.drawEllipse(QPointF(cx + ex, ey), r * 0.25, r * 0.35);
    } else if (robot) {
        p.setBrush(QColor(255, 60, 40));
        p.drawRect(QRectF(cx - ex - r * 0.18, ey - r * 0.1, r * 0.36, r * 0.2));
        p.drawRect(QRectF(cx + ex - r * 0.18, ey - r * 0.1, r * 0.36, r * 0.2));
    } else {
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(cx - ex, ey), r * 0.17, r * 0.12);
        p.drawEllipse(QPointF(cx + ex, ey), r * 0.17, r * 0.12);
        p.setBrush(FromHash(h, 4, 200, 110));
        p.drawEllipse(QPointF(cx - ex, ey), r * 0.08, r * 0.08);
        p.drawEllipse(QPointF(cx + ex, ey), r * 0.08, r * 0.08);
    }
    // Drawn after the eyes so that it hides the one on the right of the picture. The strap needs a
    // pen, which is switched off again for the filled shapes that follow.
    if (Has(name, "pirate")) {  // an eye patch
        p.setBrush(kBlack);
        p.drawEllipse(QPointF(cx + ex, ey), r * 0.2, r * 0.17);
        p.setPen(QPen(kBlack, r * 0.06));
        p.drawLine(QPointF(cx - r * 0.85, cy - r * 0.55), QPointF(cx + r * 0.85, cy + r * 0.05));
        p.setPen(Qt::NoPen);
    }
    if (Has(name, "jazzman") || Has(name, "ace")) {  // dark glasses
        p.setBrush(QColor(20, 20, 30));
        p.drawRoundedRect(QRectF(cx - ex - r * 0.25, ey - r * 0.14, r * 0.5, r * 0.28), 3, 3);
        p.drawRoundedRect(QRectF(cx + ex - r * 0.25, ey - r * 0.14, r * 0.5, r * 0.28), 3, 3);
    }
    if (Has(name, "scientist") || Has(name, "betty") || Has(name, "banker")) {  // glasses
        p.setBrush(Qt::NoBrush);
        // Line widths have a floor of one pixel. In a 64-pixel portrait r is about 16.6, so 0.05 r
        // alone would be 0.83 and look faint.
        p.setPen(QPen(QColor(40, 40, 40), std::max(1.0, r * 0.05)));
        p.drawEllipse(QPointF(cx - ex, ey), r * 0.22, r * 0.18);
        p.drawEllipse(QPointF(cx + ex, ey), r * 0.22, r * 0.18);
        p.setPen(Qt::NoPen);
    }
    // Mouth.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(monster ? kWhite : QColor(150, 40, 40), std::max(1.0, r * 0.08)));
    const double my = cy + r * 0.45;
    QPainterPath mouth;
    // Three smiles, from two other bits of the hash: 0.05, 0.13 or 0.21. A quadratic curve reaches
    // half the depth of its control point, hence the factor 2 below, which makes the mouth sag by
    // r x smile. The brush is off, so the curve is stroked and not filled.
    const double smile = ((h >> 20) % 3) * 0.08 + 0.05;
    mouth.moveTo(cx - r * 0.3, my);
    mouth.quadTo(cx, my + r * smile * 2, cx + r * 0.3, my);
    p.drawPath(mouth);
    p.setPen(Qt::NoPen);
    if (Has(name, "englishman") || Has(name, "captain")) {  // moustache or beard
        // Chord angles count in sixteenths of a degree. Starting at 180 degrees and spanning 180
        // keeps the lower half of the ellipse, a beard; the caps and hats below start at 0 and
        // keep the upper half.
        p.setBrush(Has(name, "captain") ? QColor(235, 235, 235) : hair);
        if (Has(name, "captain"))
            p.drawChord(QRectF(cx - r * 0.8, cy - r * 0.1, r * 1.6, r * 1.3), 180 * 16, 180 * 16);
        else
            p.drawEllipse(QPointF(cx, my - r * 0.12), r * 0.35, r * 0.1);
    }
    // Headwear.
    auto crown = [&](double width, double height, QColor colour) {
        QPainterPath c;
        const double base = cy - r * 0.95, left = cx - width / 2;
        c.moveTo(left, base);
        for (int i = 0; i <= 4; ++i) {
            c.lineTo(left + width * i / 4.0, base - height);
            if (i < 4)
                c.lineTo(left + width * (i + 0.5) / 4.0, base - height * 0.45);
        }
        c.lineTo(left + width, base);
        c.closeSubpath();
        p.setBrush(colour);
        p.drawPath(c);
        p.setBrush(QColor(220, 30, 60));
        p.drawEllipse(QPointF(cx, base - height * 0.3), r * 0.08, r * 0.08);
    };
    // An else-if chain, so a head wears at most one crown even when its name matches several
    // words.
    if (Has(name, "king"))
        crown(r * 1.5, r * 0.8, QColor(250, 200, 40));
    else if (Has(name, "queen"))
        crown(r * 1.2, r * 0.6, QColor(250, 210, 80));
    else if (Has(name, "prince"))  // the Prince and the Princess
        crown(r * 0.9, r * 0.4, QColor(230, 230, 240));
    if (Has(name, "banker")) {  // a top hat
        p.setBrush(QColor(30, 30, 35));
        p.drawRect(QRectF(cx - r * 0.55, cy - r * 2.0, r * 1.1, r * 1.0));
        p.drawRect(QRectF(cx - r * 0.9, cy - r * 1.05, r * 1.8, r * 0.15));
    }
    if (Has(name, "englishman")) {  // a bowler
        p.setBrush(QColor(40, 30, 25));
        p.drawChord(QRectF(cx - r * 0.75, cy - r * 1.6, r * 1.5, r * 1.3), 0, 180 * 16);
        p.drawRect(QRectF(cx - r * 0.95, cy - r * 1.0, r * 1.9, r * 0.12));
    }
    if (Has(name, "jazzman")) {  // a beret
        p.setBrush(QColor(150, 20, 40));
        p.drawEllipse(QPointF(cx + r * 0.2, cy - r * 0.95), r * 0.8, r * 0.3);
    }
    if (Has(name, "pirate")) {  // a tricorn
        p.setBrush(QColor(30, 25, 25));
        QPainterPath hat;
        hat.moveTo(cx - r * 1.2, cy - r * 0.8);
        hat.quadTo(cx, cy - r * 2.0, cx + r * 1.2, cy - r * 0.8);
        hat.quadTo(cx, cy - r * 1.05, cx - r * 1.2, cy - r * 0.8);
        p.drawPath(hat);
    }
    if (Has(name, "captain") || Has(name, "bobby") || Has(name, "rat")) {  // a peaked cap
        p.setBrush(Has(name, "captain") ? kWhite : FromHash(h, 3, 200, 200));
        p.drawChord(QRectF(cx - r * 0.85, cy - r * 1.45, r * 1.7, r * 1.1), 0, 180 * 16);
        p.setBrush(kBlack);
        // The peak points left when the name contains "rat", from cx - 1.1 r to cx + 0.2 r, and
        // otherwise right, from cx - 0.2 r to cx + 1.1 r.
        p.drawRect(
            QRectF(cx - (Has(name, "rat") ? r * 1.1 : r * 0.2), cy - r * 0.95, r * 1.3, r * 0.12));
    }
    if (Has(name, "sally")) {  // a cowboy hat
        p.setBrush(QColor(160, 110, 60));
        p.drawEllipse(QPointF(cx, cy - r * 0.95), r * 1.35, r * 0.22);
        p.drawRoundedRect(QRectF(cx - r * 0.55, cy - r * 1.6, r * 1.1, r * 0.7), 5, 5);
    }
    if (Has(name, "samurai")) {  // a topknot
        p.setBrush(QColor(20, 20, 20));
        p.drawChord(QRectF(cx - r * 0.86, cy - r * 1.15, r * 1.72, r * 0.9), 0, 180 * 16);
        p.drawEllipse(QPointF(cx, cy - r * 1.25), r * 0.18, r * 0.25);
    }
    if (Has(name, "boxer")) {  // a head guard
        p.setBrush(QColor(200, 30, 30));
        p.drawChord(QRectF(cx - r * 0.95, cy - r * 1.25, r * 1.9, r * 1.2), 0, 180 * 16);
    }
    if (Has(name, "alien") || Has(name, "robot")) {  // antennae
        // A robot gets the left antenna alone, an alien both.
        p.setPen(QPen(robot ? QColor(120, 120, 130) : skin, std::max(1.0, r * 0.07)));
        p.drawLine(QPointF(cx - r * 0.3, cy - r * 1.1), QPointF(cx - r * 0.6, cy - r * 1.7));
        if (alien)
            p.drawLine(QPointF(cx + r * 0.3, cy - r * 1.1), QPointF(cx + r * 0.6, cy - r * 1.7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 240, 60));
        p.drawEllipse(QPointF(cx - r * 0.6, cy - r * 1.7), r * 0.12, r * 0.12);
        if (alien)
            p.drawEllipse(QPointF(cx + r * 0.6, cy - r * 1.7), r * 0.12, r * 0.12);
    }
    if (monster) {  // horns
        p.setBrush(QColor(240, 230, 200));
        // The side mirrors the x offsets, so one set of numbers draws both horns. The painter
        // leaves this function without a pen, as PortraitImage expects when it paints the next
        // shoulders.
        for (int side : {-1, 1}) {
            QPainterPath horn;
            horn.moveTo(cx + side * r * 0.45, cy - r * 0.9);
            horn.lineTo(cx + side * r * 0.85, cy - r * 1.7);
            horn.lineTo(cx + side * r * 0.75, cy - r * 0.7);
            horn.closeSubpath();
            p.drawPath(horn);
        }
    }
}

}  // namespace

// Entries are 0x00RRGGBB. Those outside the key, the cube and the ramp stay 0, black; Quantize
// never returns them.
std::array<DWORD, 256> ScreenPalette() {
    std::array<DWORD, 256> palette{};
    palette[kScreenKey] = 0xFF00FF;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[kCubeFirst + 36 * r + 6 * g + b] =
                    DWORD(r * 51) << 16 | DWORD(g * 51) << 8 | DWORD(b * 51);
    // Multiplying by 0x010101 copies the value into all three channels: 8 becomes 0x080808.
    for (int i = 0; i < kGreys; ++i)
        palette[kGreyFirst + i] = DWORD(GreyValue(i)) * 0x010101;
    return palette;
}

namespace {

QImage PortraitImage(const std::string& displayName, int w, int h) {
    // Has looks for lower-case words, and the hash is taken from the lowered name too, so capitals
    // in a display name change nothing in the picture.
    std::string name;
    for (char c : displayName)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    const std::uint32_t hash = Hash(name);
    QImage image = NewImage(w, h, kBlack);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bg(w * 0.5, h * 0.4, w * 0.8);
    bg.setColorAt(0, FromHash(hash, 0, 90, 235));
    bg.setColorAt(1, FromHash(hash, 0, 180, 90));
    p.fillRect(image.rect(), bg);
    p.setPen(Qt::NoPen);
    const int heads = Has(name, "nobles") ? 3 : 1;
    // A single head sits in the middle at 0.26 of the width. Three heads are smaller, centred at
    // 0.22, 0.50 and 0.78 of the width, with the middle one slightly higher.
    for (int i = 0; i < heads; ++i) {
        const double r = heads == 1 ? w * 0.26 : w * 0.15;
        const double cx = heads == 1 ? w * 0.5 : w * (0.22 + 0.28 * i);
        const double cy = heads == 1 ? h * 0.5 : h * (i == 1 ? 0.45 : 0.55);
        // Shoulders in the character's colour.
        p.setBrush(FromHash(hash + std::uint32_t(i) * 77, 9, 170, 170));
        // Painted before the head so that the chin overlaps them.
        p.drawEllipse(QPointF(cx, cy + r * 2.1), r * 1.5, r * 1.1);
        // The added letter changes the hash, so each noble gets features of its own, while the
        // words in the name still match.
        Head(p, heads == 1 ? name : name + char('a' + i), cx, cy, r);
    }
    return image;
}

// A rounded button face labelled `label` in `colour`, two cells of w x h: released above,
// pressed below (darker, the label one pixel down and right). The corners are transparent.
QImage ButtonImage(int w, int h, const QRect& face, const std::string& label, QColor colour) {
    QImage image = NewImage(w, 2 * h, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int cell = 0; cell < 2; ++cell) {
        // Moves the face down one cell for the pressed state; the half-pixel inset puts the
        // outline on pixel centres.
        const QRectF r = QRectF(face.translated(0, cell * h)).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const QColor c = cell ? colour.darker(150) : colour;
        g.setColorAt(0, c.lighter(140));
        g.setColorAt(1, c.darker(120));
        p.setPen(QPen(cell ? kBlack : kWhite, 1.5));
        p.setBrush(g);
        p.drawRoundedRect(r, 6, 6);
    }
    // The text routines write pixels directly into the image, so the painter has to be finished
    // first.
    p.end();
    // Double size if the label leaves at least 3 pixels free on each side. "CANCEL" is 70 wide at
    // scale 2, so it needs a face of 76 or more; otherwise it is drawn at scale 1.
    const int scale = TextWidth(label, 2) <= face.width() - 6 ? 2 : 1;
    // A QRect's centre rounds down for even widths, hence the + 1 in x. Adding `cell` to both
    // coordinates shifts the pressed label.
    for (int cell = 0; cell < 2; ++cell)
        DrawTextCentred(image, face.center().x() + 1 + cell,
                        face.top() + cell * h + 1 + cell + (face.height() - 7 * scale) / 2, label,
                        scale, cell ? kInk : kWhite);
    return image;
}

// The portrait fills r exactly and the frame is then painted over its outermost pixels, so
// features near the edge are covered.
void DrawPortraitAt(QImage& image, const std::string& name, const QRect& r) {
    QPainter p(&image);
    p.drawImage(r.topLeft(), PortraitImage(name, r.width(), r.height()));
    // Frame opens a painter of its own, and an image can have just one active painter at a time.
    p.end();
    Frame(image, r, kGold, r.width() > 80 ? 3 : 2);
}

// ---- Scenes of the chooser and the category pages ------------------------------------------

void MiniBoard(QPainter& p, QRectF r, QColor light, QColor dark) {
    // Cells are half as high as they are wide, so the board seems to lie flat. The height comes
    // from the width alone; the caller should pass a rectangle half as high as it is wide.
    const double s = r.width() / 8;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            p.fillRect(QRectF(r.left() + col * s, r.top() + row * s / 2, s, s / 2),
                       (row + col) % 2 ? dark : light);
}

// r is the casing only; the stand reaches 15 pixels below it, and the caller must leave that room.
void Monitor(QPainter& p, QRectF r, QColor screen) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(screen);
    p.drawRect(r.adjusted(5, 5, -5, -5));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(r.center().x() - 6, r.bottom(), 12, 10));
    p.drawRect(QRectF(r.center().x() - 18, r.bottom() + 10, 36, 5));
    // A tiny board on the screen.
    const QRectF b = r.adjusted(12, 10, -12, -10);
    // A 4 x 4 board of square cells, sized by the shorter side. Just the dark cells are painted;
    // the screen's colour serves as the light ones.
    const double s = std::min(b.width(), b.height()) / 4;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if ((i + j) % 2)
                p.fillRect(QRectF(b.left() + i * s, b.top() + j * s, s, s), screen.darker(160));
}

// `at` is the middle of the body, not of the whole figure: the head's top is 1.65 x size above it
// and the body's bottom 0.7 x size below.
void Figure(QPainter& p, QPointF at, double size, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at + QPointF(0, -size * 1.2), size * 0.4, size * 0.45);
    p.drawRoundedRect(QRectF(at.x() - size * 0.55, at.y() - size * 0.7, size * 1.1, size * 1.4),
                      size * 0.3, size * 0.3);
}

// r is the radius of the sphere alone. The two players stand 1.6 r to either side, so the whole
// drawing is about 3.6 r wide, which the caller's radius has to allow for.
void Globe(QPainter& p, QPointF c, double r) {
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(120, 190, 255));
    g.setColorAt(1, QColor(10, 60, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(60, 170, 80));
    p.drawEllipse(c + QPointF(-r * 0.3, -r * 0.2), r * 0.35, r * 0.25);
    p.drawEllipse(c + QPointF(r * 0.35, r * 0.25), r * 0.3, r * 0.35);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.2));
    // A narrow ellipse of full height and a straight line stand for the meridians and the equator.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    // Links between players.
    p.setPen(QPen(QColor(255, 220, 80), 2));
    const QPointF a = c + QPointF(-r * 1.6, -r * 0.4), b = c + QPointF(r * 1.6, r * 0.3);
    QPainterPath arc;
    arc.moveTo(a);
    arc.quadTo(c + QPointF(0, -r * 1.6), b);
    p.drawPath(arc);
    Figure(p, a + QPointF(0, r * 0.6), r * 0.35, QColor(250, 220, 180));
    Figure(p, b + QPointF(0, r * 0.6), r * 0.35, QColor(200, 230, 250));
}

// The scene of a category (0 virtual, 1 auto, 2 lab, 3 internet) inside r.
void Scene(QImage& image, int category, const QRect& r) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = r.center();
    switch (category) {
        case 0:
            break;  // portraits, drawn by the caller
        case 1:
            Monitor(p, QRectF(c.x() - r.width() * 0.45, c.y() - 30, r.width() * 0.4, 44),
                    QColor(60, 140, 220));
            Monitor(p, QRectF(c.x() + r.width() * 0.05, c.y() - 30, r.width() * 0.4, 44),
                    QColor(220, 120, 60));
            break;
        case 2: {
            const double w = r.width() * 0.5;
            // The height passed is half the width, as MiniBoard's flat cells need. The players
            // stand at 0.75 w from the centre, outside the board's edges at 0.5 w.
            MiniBoard(p, QRectF(c.x() - w / 2, c.y() + 4, w, w * 0.5), QColor(240, 220, 180),
                      QColor(150, 100, 60));
            Figure(p, QPointF(c.x() - w * 0.75, c.y() + 10), r.width() * 0.13,
                   QColor(250, 210, 170));
            Figure(p, QPointF(c.x() + w * 0.75, c.y() + 10), r.width() * 0.13,
                   QColor(180, 210, 250));
            break;
        }
        case 3:
            Globe(p, c + QPointF(0, 4), std::min(r.width(), r.height()) * 0.28);
            break;
        default:
            break;
    }
}

// These arrays are indexed by the category number that Scene takes. The stems also serve as keys
// of the page texts and as the base of the member names, so renaming one changes all three.
constexpr const char* kCategoryStems[] = {"opptree", "auto", "lab", "net"};
constexpr const char* kCategoryTitles[] = {"PLAY THE CHARACTERS", "COMPUTER AGAINST COMPUTER",
                                           "TWO PLAYERS HERE", "PLAY ON THE NETWORK"};
constexpr const char* kCategoryLabels[] = {"THE CHARACTERS", "AUTO", "LAB", "INTERNET"};

QRect ToRect(const os::Area& a) {
    return QRect(a.x, a.y, a.width, a.height);
}

QImage ChooserImage() {
    QImage image = NewImage(os::kScreenWidth, os::kScreenHeight, kBlack);
    Backdrop(image, QColor(20, 24, 60), QColor(70, 30, 90), QPointF(320, 120));
    const os::Area areas[] = {os::kChooserVirtual, os::kChooserAuto, os::kChooserLab,
                              os::kChooserInternet};
    const QColor fills[] = {QColor(90, 60, 140, 200), QColor(40, 90, 140, 200),
                            QColor(120, 80, 40, 200), QColor(30, 110, 90, 200)};
    // The areas and fills follow the same category order as the labels and Scene. The scene is
    // given the area without its lowest 26 pixels, which hold the label.
    for (int i = 0; i < 4; ++i) {
        const QRect r = ToRect(areas[i]);
        Panel(image, r, fills[i]);
        DrawTextCentred(image, r.center().x(), r.bottom() - 22, kCategoryLabels[i], 2, kWhite);
        Scene(image, i, r.adjusted(0, 0, 0, -26));
    }
    // The royal family in the Virtual area.
    const QRect v = ToRect(os::kChooserVirtual);
    // Three portraits above and two below, the lower row shifted by half a step of 88 to centre
    // it. For i = 3 the offsets are x = 16 + 0 + 44 = 60 and y = 14 + 96 = 110. The five must be
    // the first character rows of the table.
    for (int i = 0; i < 5; ++i) {
        const int size = 64;
        const int x = v.left() + 16 + (i % 3) * 88 + (i >= 3 ? 44 : 0);
        const int y = v.top() + 14 + (i / 3) * 96;
        DrawPortraitAt(image, os::kTable[os::kFirstCharacter + i].name, QRect(x, y, size, size));
    }
    DrawText(image, 18, 18, "KESTRIX", 3, kInk);
    DrawText(image, 18, 56, "WHOM WILL", 2, kWhite);
    DrawText(image, 18, 76, "YOU PLAY?", 2, kWhite);
    DrawText(image, 470, 20, "CLICK A", 2, kWhite);
    DrawText(image, 470, 40, "PICTURE", 2, kWhite);
    return image;
}

// Takes categories 1..3; entry 0 of `tops` is an empty colour that just keeps the indices aligned.
QImage CategoryImage(int category, const std::string& text) {
    QImage image = NewImage(os::kScreenWidth, os::kScreenHeight, kBlack);
    const QColor tops[] = {QColor(), QColor(15, 40, 70), QColor(60, 35, 15), QColor(10, 50, 45)};
    Backdrop(image, tops[category], QColor(10, 10, 20), QPointF(320, 80));
    DrawTextCentred(image, 320, 24, kCategoryTitles[category], 3, kInk);
    const QRect scene(170, 70, 300, 170);
    Panel(image, scene, QColor(255, 255, 255, 40));
    Scene(image, category, scene);
    // At scale 2 a character takes 12 pixels, so a line holds up to 43 characters (514 pixels).
    // The returned y is not used: the text has to be short enough to end above the buttons' strip.
    DrawParagraph(image, 60, 260, 520, text, 2, 22, kWhite);
    // The buttons' room.
    QPainter p(&image);
    // A translucent dark band, painted after the text, that extends 6 pixels above the buttons.
    p.fillRect(QRect(0, os::kCategoryButtonY - 6, os::kScreenWidth, 53), QColor(0, 0, 0, 110));
    return image;
}

// Portraits go where the table's `tree` rectangles say, while the headings have fixed positions,
// so moving rows in the table may need the headings moved as well.
QImage TreeImage() {
    QImage image = NewImage(os::kTreeWidth, os::kTreeHeight, kBlack);
    Backdrop(image, QColor(30, 20, 70), QColor(10, 40, 60), QPointF(200, 200));
    DrawTextCentred(image, 200, 18, "CHOOSE YOUR OPPONENT", 2, kInk);
    DrawTextCentred(image, 200, 70, "THE ROYAL FAMILY", 2, kWhite);
    DrawTextCentred(image, 200, 460, "THE CHARACTERS", 2, kWhite);
    DrawTextCentred(image, 200, 884, "CLICK A PORTRAIT", 1, kWhite);
    for (int i = os::kFirstCharacter; i < os::kRows; ++i)
        DrawPortraitAt(image, os::kTable[i].name, ToRect(os::kTable[i].tree));
    return image;
}

QImage CardImage(const os::Row& row, const std::string& text) {
    QImage image = NewImage(os::kTreeWidth, os::kTreeHeight, kBlack);
    // The hue comes from the stem with shift 0, the same as the tint of the card's buttons in
    // DrawScreens, so the two match.
    Backdrop(image, FromHash(Hash(row.stem), 0, 150, 90), QColor(10, 10, 25), QPointF(200, 120));
    DrawPortraitAt(image, row.name, QRect(110, 36, 180, 180));
    std::string upper;
    for (char c : std::string(row.name))
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    DrawTextCentred(image, 200, 240, upper, 2, kInk);
    {  // The buttons' room.
        // The inner scope ends this painter before the text below writes into the image.
        QPainter p(&image);
        p.fillRect(QRect(0, 346, os::kTreeWidth, 50), QColor(0, 0, 0, 120));
    }
    DrawTextCentred(image, 200, 440, "SCROLL DOWN TO READ MORE", 1, kWhite);
    DrawText(image, 24, 500, "ABOUT " + upper, 2, kInk);
    // 352 pixels hold up to 29 characters a line at scale 2.
    DrawParagraph(image, 24, 536, 352, text, 2, 22, kWhite);
    return image;
}

// The card's picture name and the names of its buttons, from the row's stem.
std::string WithFirst(const std::string& stem, char first) {
    // Replaces the first character instead of adding one, so the stem must not be empty, and two
    // stems that differ only in their first letter would give the same names.
    std::string s = stem;
    s[0] = first;
    return s + ".bmp";
}

}  // namespace

// The bare portrait without the gold frame. It is not a sprite, so no pixel turns into the key.
Picture DrawPortrait(const std::string& name, int width, int height) {
    return ToPicture(PortraitImage(name, width, height), false);
}

// The order is fixed: the card first, then its three buttons. DrawScreens picks them by index.
std::vector<std::string> CardMembers(const std::string& stem) {
    return {WithFirst(stem, 't'), WithFirst(stem, '1'), WithFirst(stem, '2'), WithFirst(stem, '3')};
}

// `texts` needs an entry for every character's stem and for "auto", "lab" and "net"; at() throws
// std::out_of_range if one is missing. The result is keyed by member name, so a repeated name
// would replace the earlier picture without notice.
std::map<std::string, Picture> DrawScreens(const std::map<std::string, std::string>& texts) {
    std::map<std::string, Picture> out;
    out["layout1.bmp"] = ToPicture(ChooserImage(), false);
    const os::Area cancel = os::kChooserCancel;
    out["Cancel.bmp"] =
        ToPicture(ButtonImage(cancel.width, cancel.height, QRect(0, 0, cancel.width, cancel.height),
                              "CANCEL", QColor(170, 40, 40)),
                  true);
    out["opptree.bmp"] = ToPicture(TreeImage(), false);
    const char* labels[] = {"BACK", "PLAY", "HELP"};
    for (int i = os::kFirstCharacter; i < os::kRows; ++i) {
        const os::Row& row = os::kTable[i];
        const std::vector<std::string> names = CardMembers(row.stem);
        out[names[0]] = ToPicture(CardImage(row, texts.at(row.stem)), false);
        const QColor tint = FromHash(Hash(row.stem), 0, 160, 170);
        // Button b has label b, area b and name b + 1, as name 0 is the card itself.
        for (int b = 0; b < 3; ++b) {
            const os::Area a = os::kCardButtons[b];
            out[names[b + 1]] = ToPicture(
                ButtonImage(a.width, a.height, QRect(0, 0, a.width, a.height), labels[b], tint),
                true);
        }
    }
    // The category pages (1 auto, 2 lab, 3 net) and their buttons, each face on its hot area.
    for (int category = 1; category <= 3; ++category) {
        const std::string stem = kCategoryStems[category];
        out[stem + ".bmp"] = ToPicture(CategoryImage(category, texts.at(stem)), false);
        // The lab page has its own button positions; the hot areas below are shared by all three
        // pages.
        const auto& xs = category == 2 ? os::kCategoryButtonXLab : os::kCategoryButtonX;
        for (int b = 0; b < 3; ++b) {
            const os::Area hot = os::kCategoryHotAreas[b];
            // Turns a hot area from screen coordinates into coordinates inside the button's
            // picture. An area that starts 10 pixels right of the picture's left edge gives a face
            // at x = 10, so what looks like the button is exactly what reacts.
            const QRect face(hot.x - xs[b], hot.y - os::kCategoryButtonY, hot.width, hot.height);
            // The "x" in front is what WithFirst replaces, so the whole stem survives: "auto"
            // gives "1auto.bmp" to "3auto.bmp".
            out[WithFirst("x" + stem, char('1' + b))] =
                ToPicture(ButtonImage(os::kCategoryButtonWidth, os::kCategoryButtonHeight, face,
                                      labels[b], QColor(60, 120, 180)),
                          true);
        }
    }
    return out;
}

// All or nothing: the first member the packer refuses makes the result empty, so callers must test
// for that. The map hands the members over in name order, which keeps the order the same from run
// to run.
std::vector<BYTE> BuildScreenArchive(const std::map<std::string, std::string>& texts) {
    BagPacker packer;
    for (const auto& [name, picture] : DrawScreens(texts))
        if (!packer.Add(name, EncodePicture(picture)))
            return {};
    return packer.Build();
}

Picture DrawTestSprite() {
    QImage image = NewImage(48, 48, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 22 and 9. The first angle is 90
        // degrees and the sine is subtracted because y grows downwards, so the star starts at its
        // top point, (24, 3).
        const double a = M_PI / 2 + i * M_PI / 5, r = i % 2 ? 9 : 22;
        const QPointF pt(24 + r * std::cos(a), 25 - r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(120, 60, 0), 2));
    p.setBrush(QColor(255, 204, 0));
    p.drawPath(star);
    // Ends the painting before ToPicture reads the pixels.
    p.end();
    return ToPicture(image, true);
}

}  // namespace content
