/*
 * Paints the hall scenes with QPainter and packs them as 256-colour pictures. A Key describes one
 * drawing and PaintKey renders it; from there PlainPicture matches the colours to the shared
 * palette, while DrawFadeFrame lays two drawings over each other in one picture, so that a palette
 * change alone turns one into the other. The member lists gather the results, AddSceneJobs
 * registers the job that writes them to two bags, and MakeSceneSheets reads the staged bags back
 * into a contact sheet, so that job has to run first.
 */
#include "content/scene.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <map>

#include "commentary/scene_clips.h"
#include "content/jobs.h"
#include "content/talk.h"
#include "media/dib.h"

namespace content {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// ---- The fade drawings' colours -----------------------------------------------------------------

enum Colour : int {
    // The values are positions in kFadeRgb and pixel values in the key drawings, so both lists
    // must keep the same order. kBlack has to stay 0, because DrawKeyDrawing uses 0 for a colour
    // it does not find.
    kBlack,
    kNight,
    kWall,
    kLilac,
    kDarkRed,
    kRed,
    kGold,
    kDarkGold,
    kSkin,
    kBrown,
    kWood,
    kWhite,
    kGrey,
    kBlue,
    kGreen,
};

// Written as 0xRRGGBB. The entries have to differ from one another, because DrawKeyDrawing finds a
// pixel's index by its colour.
constexpr DWORD kFadeRgb[kFadeColours] = {
    0x000000, 0x181030, 0x481860, 0x702890, 0x781010, 0xC81818, 0xF0C828, 0x966414,
    0xFACDA0, 0x6E3C14, 0xBE8C50, 0xFAFAFA, 0x82828C, 0x3C5AC8, 0x146E3C,
};

QColor Q(int colour) {
    const DWORD c = kFadeRgb[colour];
    return QColor(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
}

// ---- The hall and the King ----------------------------------------------------------------------

enum class Pose {
    kStand,
    kWalkA,
    kWalkB,
    kWave,
    kCheer,
    kJump,
    kHeadInHands,
    kSlump,
    kStomp,
    kSit,
    kSitWave,
    kSitThink,
};

// One key drawing: the hall's door, the chess table in front, and the King (x < 0: absent)
// standing with his feet at (x, foot) or seated on the throne.
struct Key {
    bool doorOpen;
    bool table;
    int x;
    // Smaller values stand farther back in the hall; the floor begins at y 300.
    int foot;
    Pose pose;
};

// Shared by the scenery and the key drawings, so the King stays with the throne or the door when
// one is moved.
constexpr int kThroneX = 400;
constexpr int kDoorX = 85;

// The key drawings. Welcome: the empty hall, the door opens, the King walks in to his throne,
// sits and waves. Result: the King at the table, cheering (his win) or despairing (his loss),
// then standing, walking back to the throne, sitting, thinking and waving.
enum KeyIndex : int {
    kHallTable,
    kHall,
    kDoorOpened,
    kAtDoor,
    kWalkIn1,
    kWalkIn2,
    kAtThrone,
    kOnThrone,
    kGreeting,
    kWonSeated,
    kWonCheer,
    kWonJump,
    kLostSeated,
    kLostSlump,
    kLostStomp,
    kAtTable,
    kBack1,
    kBack2,
    kBack3,
    kBackAtThrone,
    kBackSeated,
    kBackThinking,
    kBackSeated2,
    kBackWaving,
    kKeyCount
};

// Rows follow KeyIndex. A surplus row does not compile, but a missing one does: the last entry is
// then zero-filled, and x 0 counts as a King who is present. On the way back the foot value falls
// from 345 to 300 as he walks away from the viewer.
constexpr Key kKeys[kKeyCount] = {
    {false, true, -1, 0, Pose::kStand},             // the hall with the table
    {false, false, -1, 0, Pose::kStand},            // the hall
    {true, false, -1, 0, Pose::kStand},             // the door opens
    {true, false, kDoorX, 300, Pose::kStand},       // the King at the door
    {true, false, 190, 300, Pose::kWalkA},          //
    {true, false, 300, 300, Pose::kWalkB},          //
    {true, false, kThroneX, 300, Pose::kStand},     // before the throne
    {true, false, kThroneX, 300, Pose::kSit},       // seated
    {true, false, kThroneX, 300, Pose::kSitWave},   // greeting
    {false, true, 160, 390, Pose::kStand},          // the King's win: at the table
    {false, true, 160, 345, Pose::kCheer},          //
    {false, true, 160, 345, Pose::kJump},           //
    {false, true, 160, 390, Pose::kHeadInHands},    // the King's loss: at the table
    {false, true, 160, 345, Pose::kSlump},          //
    {false, true, 160, 345, Pose::kStomp},          //
    {false, true, 160, 345, Pose::kStand},          // both: standing at the table
    {false, true, 220, 335, Pose::kWalkA},          // back to the throne
    {false, true, 280, 325, Pose::kWalkB},          //
    {false, true, 340, 312, Pose::kWalkA},          //
    {false, true, kThroneX, 300, Pose::kStand},     //
    {false, true, kThroneX, 300, Pose::kSit},       //
    {false, true, kThroneX, 300, Pose::kSitThink},  //
    {false, true, kThroneX, 300, Pose::kSit},       //
    {false, true, kThroneX, 300, Pose::kSitWave},   //
};

// Without a pen, drawRect covers exactly the given width and height; an outline would add to the
// size. The setting holds until the next Fill or setPen.
void Fill(QPainter& p, int colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(Q(colour));
}

void DrawThrone(QPainter& p) {
    const int x = kThroneX;
    Fill(p, kDarkGold);
    p.drawRect(x - 58, 120, 116, 180);
    Fill(p, kGold);
    p.drawEllipse(QRect(x - 58, 92, 116, 60));
    p.drawRect(x - 64, 248, 128, 22);
    Fill(p, kRed);
    p.drawRect(x - 40, 136, 80, 108);
    Fill(p, kBlue);
    p.drawEllipse(QRect(x - 8, 100, 16, 16));
}

// Painted from the back forward, later shapes covering earlier ones. Wall and floor together fill
// the 640 by 480 picture, which matters because the callers pass an image whose pixels are not yet
// set.
void DrawHall(QPainter& p, const Key& key) {
    Fill(p, kWall);
    p.drawRect(0, 0, kWidth, 300);
    Fill(p, kBrown);
    p.drawRect(0, 300, kWidth, 180);
    Fill(p, kWood);
    for (int y = 320; y < kHeight; y += 40)
        p.drawRect(0, y, kWidth, 3);
    // Windows with the night outside, banners, the carpet to the throne.
    for (int x : {200, 560}) {
        Fill(p, kDarkGold);
        p.drawRect(x - 4, 60, 48, 128);
        Fill(p, kNight);
        p.drawRect(x, 64, 40, 120);
        Fill(p, kLilac);
        p.drawEllipse(QRect(x + 24, 76, 10, 10));
    }
    for (int x : {270, 500}) {
        Fill(p, kDarkRed);
        p.drawRect(x, 40, 34, 150);
        Fill(p, kGold);
        p.drawRect(x, 40, 34, 8);
        p.drawEllipse(QRect(x + 9, 90, 16, 16));
    }
    // Widens from 80 pixels at the foot of the wall to 220 at the lower edge, which suggests
    // depth. The throne is painted afterwards and stands on its far end.
    Fill(p, kRed);
    p.drawPolygon(QPolygonF({QPointF(kThroneX - 40, 300), QPointF(kThroneX + 40, 300),
                             QPointF(kThroneX + 110, kHeight), QPointF(kThroneX - 110, kHeight)}));
    DrawThrone(p);
    // The door on the left.
    Fill(p, kDarkGold);
    p.drawRect(kDoorX - 50, 140, 100, 162);
    // An open door is a plain black opening; the planks and the knob are added when it is shut.
    Fill(p, key.doorOpen ? kBlack : kBrown);
    p.drawRect(kDoorX - 42, 148, 84, 152);
    if (!key.doorOpen) {
        Fill(p, kWood);
        for (int x = kDoorX - 30; x < kDoorX + 42; x += 24)
            p.drawRect(x, 148, 3, 152);
        Fill(p, kGold);
        p.drawEllipse(QRect(kDoorX + 24, 220, 10, 10));
    }
}

// The board has 8 columns of 20 pixels from x 80 to 240, so its middle is 160, where the kKeys
// rows put the King when he is at the table.
void DrawTable(QPainter& p) {
    Fill(p, kWood);
    p.drawRect(40, 330, 240, 24);
    Fill(p, kBrown);
    p.drawRect(52, 354, 216, 70);
    Fill(p, kBlack);
    p.drawRect(60, 424, 14, 40);
    p.drawRect(246, 424, 14, 40);
    // The board across the table top, and a few pieces.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col) {
            Fill(p, (row + col) % 2 ? kBlack : kWhite);
            p.drawRect(80 + col * 20, 332 + row * 10, 20, 10);
        }
    for (int col : {1, 3, 6}) {
        Fill(p, col == 3 ? kBlack : kWhite);
        p.drawEllipse(QRect(84 + col * 20, 318, 12, 14));
    }
}

// The sleeve is 14 wide with round ends, so a hand of radius 7 covers the end cap. Closing with
// Fill leaves the pen off for the caller.
void Arm(QPainter& p, QPointF shoulder, QPointF hand) {
    p.setPen(QPen(Q(kDarkRed), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    Fill(p, kSkin);
    p.drawEllipse(hand, 7, 7);
}

// Measurements hang from two heights: foot, where he stands, and top, from which the arms, head
// and crown are counted down. The robe spans the two, so a changed height stretches the robe and
// leaves the head's shape alone.
void DrawKing(QPainter& p, const Key& key) {
    const Pose pose = key.pose;
    const bool seated = pose == Pose::kSit || pose == Pose::kSitWave || pose == Pose::kSitThink;
    const double cx = key.x;
    const double foot = key.foot - (pose == Pose::kJump ? 28 : 0);
    // Sitting takes 30 pixels off the height, and slumping lowers the top by 12. With key.foot at
    // 345, a jump gives foot 317 and top 117, and a slump gives top 345 - 200 + 12 = 157.
    const double top = foot - (seated ? 170 : 200) + (pose == Pose::kSlump ? 12 : 0);
    const double spread = seated ? 56 : 48;
    // Feet.
    Fill(p, kBlack);
    // The feet shift in opposite directions. kWalkA puts their left edges at cx - 44 and cx + 20,
    // a wide stride; kWalkB puts them at cx - 16 and cx - 8, feet together.
    const double step = pose == Pose::kWalkA ? -14 : pose == Pose::kWalkB ? 14 : 0;
    p.drawRect(QRectF(cx - 30 + step, foot - 10, 24, 10));
    p.drawRect(QRectF(cx + 6 - step, foot - 10, 24, 10));
    // The robe with its ermine hem and front.
    Fill(p, kRed);
    p.drawPolygon(QPolygonF({QPointF(cx - 28, top + 70), QPointF(cx + 28, top + 70),
                             QPointF(cx + spread, foot - 8), QPointF(cx - spread, foot - 8)}));
    Fill(p, kWhite);
    p.drawRect(QRectF(cx - spread, foot - 20, 2 * spread, 12));
    // Reaches from top + 70 down to the robe's edge at foot - 8, hence the height foot - top - 78.
    p.drawRect(QRectF(cx - 4, top + 70, 8, foot - top - 78));
    p.drawEllipse(QRectF(cx - 32, top + 62, 64, 18));
    // Arms by pose.
    const QPointF left(cx - 28, top + 80), right(cx + 28, top + 80);
    // There is no default case: a pose added to the enum needs its own here, or the King is drawn
    // without arms.
    switch (pose) {
        case Pose::kWalkA:
            Arm(p, left, {cx - 50, top + 140});
            Arm(p, right, {cx + 34, top + 150});
            break;
        case Pose::kWalkB:
            Arm(p, left, {cx - 34, top + 150});
            Arm(p, right, {cx + 50, top + 140});
            break;
        case Pose::kWave:
        case Pose::kSitWave:
            Arm(p, left, {cx - 40, top + 140});
            Arm(p, right, {cx + 62, top + 28});
            break;
        case Pose::kCheer:
        case Pose::kJump:
            Arm(p, left, {cx - 62, top + 22});
            Arm(p, right, {cx + 62, top + 22});
            break;
        case Pose::kHeadInHands:
            Arm(p, left, {cx - 16, top + 62});
            Arm(p, right, {cx + 16, top + 62});
            break;
        case Pose::kSlump:
            Arm(p, left, {cx - 36, top + 160});
            Arm(p, right, {cx + 36, top + 160});
            break;
        case Pose::kStomp:
            Arm(p, left, {cx - 52, top + 118});
            Arm(p, right, {cx + 46, top + 14});
            break;
        case Pose::kSit:
            Arm(p, left, {cx - 44, top + 128});
            Arm(p, right, {cx + 44, top + 128});
            break;
        case Pose::kSitThink:
            Arm(p, left, {cx - 44, top + 128});
            Arm(p, right, {cx + 10, top + 70});
            break;
        case Pose::kStand:
            Arm(p, left, {cx - 42, top + 148});
            Arm(p, right, {cx + 42, top + 148});
    }
    // Head: face, beard, eyes, mouth by mood, crown.
    const double head = top + 46 + (pose == Pose::kSlump ? 8 : 0);
    Fill(p, kSkin);
    p.drawEllipse(QPointF(cx, head), 22, 24);
    Fill(p, kGrey);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so 180 to
    // 360 degrees is the lower half.
    p.drawChord(QRectF(cx - 22, head - 6, 44, 40), 180 * 16, 180 * 16);
    if (pose != Pose::kHeadInHands) {
        Fill(p, kBlack);
        p.drawEllipse(QPointF(cx - 8, head - 6), 3, 3);
        p.drawEllipse(QPointF(cx + 8, head - 6), 3, 3);
    }
    const bool happy = pose == Pose::kCheer || pose == Pose::kJump || pose == Pose::kWave ||
                       pose == Pose::kSitWave;
    const bool sad = pose == Pose::kSlump || pose == Pose::kHeadInHands;
    p.setPen(QPen(Q(kDarkRed), 3));
    p.setBrush(Qt::NoBrush);
    // Fill switches the pen off again, so the stamping King gets a filled open mouth instead of a
    // line.
    if (pose == Pose::kStomp) {
        Fill(p, kDarkRed);
        p.drawEllipse(QPointF(cx, head + 10), 6, 5);
    } else if (happy) {
        // 200 to 340 degrees runs through the bottom of the ellipse and makes a smile; the sad arc
        // below, 20 to 160, runs over the top and turns the corners down.
        p.drawArc(QRectF(cx - 10, head, 20, 12), 200 * 16, 140 * 16);
    } else if (sad) {
        p.drawArc(QRectF(cx - 10, head + 8, 20, 12), 20 * 16, 140 * 16);
    } else {
        p.drawLine(QPointF(cx - 7, head + 8), QPointF(cx + 7, head + 8));
    }
    Fill(p, kGold);
    p.drawPolygon(
        QPolygonF({QPointF(cx - 22, head - 16), QPointF(cx - 24, head - 40),
                   QPointF(cx - 12, head - 28), QPointF(cx, head - 44), QPointF(cx + 12, head - 28),
                   QPointF(cx + 24, head - 40), QPointF(cx + 22, head - 16)}));
    Fill(p, kGreen);
    p.drawEllipse(QPointF(cx, head - 24), 4, 4);
}

void PaintKey(QPainter& p, const Key& key) {
    // Smoothed edges would bring in blended colours, which DrawKeyDrawing cannot find in its table
    // and would turn to black.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawHall(p, key);
    if (key.x >= 0)
        DrawKing(p, key);
    // The table comes last, so it hides the King's feet. With foot at 390 instead of 345 he is 45
    // pixels lower behind it, which is how a standing pose passes for a seated one.
    if (key.table)
        DrawTable(p);
}

// A size in pixels does not depend on the screen's resolution, and without smoothing the letters
// keep one plain colour.
QFont Font(int pixels) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(true);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// A plain picture of a key drawing, with a caption when one is given.
Picture PlainPicture(const Key& key, const QString& caption) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter p(&image);
    PaintKey(p, key);
    if (!caption.isEmpty()) {
        p.setPen(Q(kGold));
        p.setFont(Font(34));
        p.drawText(QRect(0, 4, kWidth, 44), Qt::AlignCenter, caption);
    }
    p.end();
    return ToScenePicture(image);
}

Picture Black() {
    Picture pic;
    pic.width = kWidth;
    pic.height = kHeight;
    pic.palette = ScenePalette();
    pic.pixels.assign(std::size_t(kWidth) * kHeight, BYTE(kScenePaletteFirst));  // the cube's black
    return pic;
}

// A strip of 120 by 8 pixels with an 8 by 8 block for each fade colour. Those colours replace
// palette entries 0 to 14 here, so x / 8 is both the block and its entry: x 47 gives 5, kRed.
Picture King9() {
    Picture pic;
    pic.width = kFadeColours * 8;
    pic.height = 8;
    pic.palette = ScenePalette();
    const auto colours = FadeColours();
    std::copy(colours.begin(), colours.end(), pic.palette.begin());
    pic.pixels.resize(std::size_t(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            pic.At(x, y) = BYTE(x / 8);
    return pic;
}

// Pixel i has the value i, so the 16 by 16 picture uses each palette entry once.
Picture QPal() {
    Picture pic;
    pic.width = pic.height = 16;
    pic.palette = ScenePalette();
    pic.pixels.resize(256);
    for (int i = 0; i < 256; ++i)
        pic.pixels[std::size_t(i)] = BYTE(i);
    return pic;
}

}  // namespace

std::array<DWORD, kFadeColours> FadeColours() {
    std::array<DWORD, kFadeColours> out{};
    std::copy(std::begin(kFadeRgb), std::end(kFadeRgb), out.begin());
    return out;
}

// Lays out a grey ramp, a 6 by 6 by 6 colour cube, the queen's colours twice, and a second ramp.
// The cube starts at kScenePaletteFirst, 10, and takes 216 entries, so it ends at 225, just before
// the fixed 226.
std::array<DWORD, 256> ScenePalette() {
    std::array<DWORD, 256> palette{};
    // Entries outside 10..244 belong to the system: a dark and a light grey ramp.
    for (int i = 0; i < kScenePaletteFirst; ++i)
        palette[std::size_t(i)] = DWORD(i * 8) * 0x010101;
    // Multiplying by 0x010101 copies one level into red, green and blue. The low ramp ends at
    // entry 9 with level 72; this one runs from level 175 at entry 245 to 255 at entry 255.
    for (int i = kScenePaletteLast + 1; i < 256; ++i)
        palette[std::size_t(i)] = DWORD(255 - (255 - i) * 8) * 0x010101;
    // Levels go up in steps of 51 and reach 255 at 5. Pure red, with r 5, lands on entry 10 + 180
    // = 190.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[std::size_t(kScenePaletteFirst + 36 * r + 6 * g + b)] =
                    DWORD(r * 51) << 16 | DWORD(g * 51) << 8 | DWORD(b * 51);
    // 226..234 and again 236..244: the queen's and her crown's colours (235 a middle grey).
    // Her sprite is matched to the slots no fade animates (235..244); a palette display takes
    // a picture's entries into its slots from 10 up, so those slots hold one of the two sets
    // whether or not the display moved them, and she keeps her colours while the King's picture
    // morphs beside her. The cube has these colours too.
    static constexpr DWORD kQueenColours[] = {0x660099, 0xFFCC00, 0x663300, 0xFFCC99, 0x333366,
                                              0xCC3333, 0x660000, 0x996600, 0xCC0033};
    std::copy(std::begin(kQueenColours), std::end(kQueenColours), palette.begin() + 226);
    palette[235] = 0x808080;
    std::copy(std::begin(kQueenColours), std::end(kQueenColours), palette.begin() + 236);
    static_assert(236 + std::size(kQueenColours) - 1 == kScenePaletteLast);
    return palette;
}

// Matches pixels to the nearest palette colour by squared distance. The system's entries, outside
// kScenePaletteFirst to kScenePaletteLast, take no part in the search.
Picture ToScenePicture(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Picture pic;
    pic.width = image.width();
    pic.height = image.height();
    pic.palette = ScenePalette();
    pic.pixels.resize(std::size_t(pic.width) * std::size_t(pic.height));
    // Remembers the answer per colour, since a drawing repeats a few colours over many pixels and
    // a search walks 235 entries.
    std::map<QRgb, BYTE> nearest;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const QRgb c = image.pixel(x, y);
            auto it = nearest.find(c);
            if (it == nearest.end()) {
                int best = kScenePaletteFirst, bestDistance = 1 << 30;
                for (int i = kScenePaletteFirst; i <= kScenePaletteLast; ++i) {
                    const DWORD e = pic.palette[std::size_t(i)];
                    const int dr = qRed(c) - int(e >> 16 & 0xFF);
                    const int dg = qGreen(c) - int(e >> 8 & 0xFF);
                    const int db = qBlue(c) - int(e & 0xFF);
                    const int d = dr * dr + dg * dg + db * db;
                    // On a tie the lower entry wins. 0xFFCC00 is in the cube at 10 + 180 + 24 =
                    // 214 and again at 227, so 214 is used.
                    if (d < bestDistance) {
                        best = i;
                        bestDistance = d;
                    }
                }
                it = nearest.emplace(c, BYTE(best)).first;
            }
            pic.At(x, y) = it->second;
        }
    return pic;
}

// Returns one byte per pixel, row by row, holding a Colour value. The key must be a KeyIndex below
// kKeyCount, as it indexes kKeys directly.
std::vector<BYTE> DrawKeyDrawing(int key) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    PaintKey(p, kKeys[key]);
    p.end();
    std::map<QRgb, BYTE> index;
    // Q gives opaque colours, and pixels of an RGB32 image also read as opaque, so the two compare
    // equal.
    for (int i = 0; i < kFadeColours; ++i)
        index[Q(i).rgb()] = BYTE(i);
    std::vector<BYTE> out(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto it = index.find(image.pixel(x, y));
            out[std::size_t(y) * kWidth + std::size_t(x)] =
                it == index.end() ? BYTE(0) : it->second;
        }
    return out;
}

const std::vector<FadeFrame>& FadeFrames() {
    // Neighbours in a sequence share a drawing in the same half: e3 has kDoorOpened as its second,
    // and so has e4, which then moves to its first. The direction therefore alternates, and one
    // picture can take over from the last while both show the same drawing. won2 and lost2 both
    // have kAtTable as their second, so g1 can follow either.
    static const std::vector<FadeFrame> frames = {
        // The welcome: "bord2.bmp" and "e2.bmp" stand still, e3 .. e9 bring the King in.
        {"bord2.bmp", kHallTable, kHallTable},
        {"e2.bmp", kHall, kHall},
        {"e3.bmp", kHall, kDoorOpened},
        {"e4.bmp", kAtDoor, kDoorOpened},
        {"e5.bmp", kAtDoor, kWalkIn1},
        {"e6.bmp", kWalkIn2, kWalkIn1},
        {"e7.bmp", kWalkIn2, kAtThrone},
        {"e8.bmp", kOnThrone, kAtThrone},
        {"e9.bmp", kOnThrone, kGreeting},
        // The result: the King's win or loss, then both go on with g1 .. g8.
        {"won.bmp", kWonSeated, kWonCheer},
        {"won1.bmp", kWonJump, kWonCheer},
        {"won2.bmp", kWonJump, kAtTable},
        {"lost.bmp", kLostSeated, kLostSlump},
        {"lost1.bmp", kLostStomp, kLostSlump},
        {"lost2.bmp", kLostStomp, kAtTable},
        {"g1.bmp", kBack1, kAtTable},
        {"g2.bmp", kBack1, kBack2},
        {"g3.bmp", kBack3, kBack2},
        {"g4.bmp", kBack3, kBackAtThrone},
        {"g5.bmp", kBackSeated, kBackAtThrone},
        {"g6.bmp", kBackSeated, kBackThinking},
        {"g7.bmp", kBackSeated2, kBackThinking},
        {"g8.bmp", kBackSeated2, kBackWaving},
    };
    return frames;
}

// Stores both drawings in one byte per pixel: the first's colour times 15 plus the second's. A
// pixel that is kRed (5) in the first and kGold (6) in the second becomes 5 * 15 + 6 = 81 past
// kFadeFirstEntry. Which drawing is seen is then a matter of the palette.
Picture DrawFadeFrame(const FadeFrame& frame) {
    const std::vector<BYTE> first = DrawKeyDrawing(frame.first);
    const std::vector<BYTE> second =
        frame.second == frame.first ? first : DrawKeyDrawing(frame.second);
    Picture pic;
    pic.width = kWidth;
    pic.height = kHeight;
    pic.palette = ScenePalette();
    // Gives the 15 entries of row j the first drawing's colour, so the picture as stored shows the
    // first drawing. With kFadeRgb[i] in their place it would show the second.
    for (int j = 0; j < kFadeColours; ++j)
        for (int i = 0; i < kFadeColours; ++i)
            pic.palette[std::size_t(kFadeFirstEntry + kFadeColours * j + i)] = kFadeRgb[j];
    pic.pixels.resize(first.size());
    for (std::size_t k = 0; k < first.size(); ++k)
        pic.pixels[k] = BYTE(kFadeFirstEntry + kFadeColours * first[k] + second[k]);
    return pic;
}

std::vector<std::pair<std::string, Picture>> KingBagMembers() {
    std::vector<std::pair<std::string, Picture>> members = {
        {"bordmax.bmp", DrawIntroPicture("bordmax.bmp")},
        {"bordmin.bmp", PlainPicture(kKeys[kHallTable], "")},
        {"iblack.bmp", Black()},
        {"king9.bmp", King9()},
        {"qpal.bmp", QPal()},
    };
    for (const FadeFrame& frame : FadeFrames())
        members.emplace_back(frame.name, DrawFadeFrame(frame));
    return members;
}

std::vector<std::pair<std::string, Picture>> KingInfoMembers() {
    return {
        {"kingin.bmp", PlainPicture({true, false, kDoorX, 300, Pose::kWave}, "The King arrives")},
        {"kingout.bmp", PlainPicture({true, false, kDoorX + 20, 300, Pose::kWalkA}, "Farewell")},
    };
}

// Sorted but without removing doubles, so an id found in both sources would come out twice.
std::vector<int> SceneLipSyncIds() {
    std::vector<int> ids(std::begin(kSceneQueenClips), std::end(kSceneQueenClips));
    for (int id = kSceneFirstNumberClip; id <= kSceneLastNumberClip; ++id)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void AddSceneJobs(Generator& g) {
    Job job;
    job.name = "scene/pictures";
    job.outputs = {{Root::kStage, "disc1/king.bag"}, {Root::kStage, "disc1/kinginfo.bag"}};
    // The drawings are code, so the text of both source files goes into the key and an edit to
    // either changes it. An edit elsewhere, such as to the palette limits in a header, does not;
    // altering the "scene pictures 1" part does.
    job.key = [](const Paths& p) {
        std::string scene, talk;
        ReadFile(p.source + "/scene.cpp", &scene);
        ReadFile(p.source + "/talk.cpp", &talk);  // the intro's board picture
        return HashParts({"scene pictures 1", scene, talk});
    };
    job.run = [](const Paths& p, std::string* err) {
        const std::string d = p.stage + "/disc1/";
        // The second bag is written when the first succeeded. The paths must agree with
        // job.outputs above.
        return WritePictureBag(d + "king.bag", KingBagMembers(), err) &&
               WritePictureBag(d + "kinginfo.bag", KingInfoMembers(), err);
    };
    g.Add(std::move(job));
}

namespace {

// A staged picture as an image; with `morph` 1 or 2, a fade frame under that half's colours.
QImage Staged(const std::string& folder, const char* archive, const std::string& member,
              int morph) {
    CDIB dib;
    // A null image stands for a failed load, and MakeSceneSheets tests for it.
    if (!dib.Load(folder.c_str(), archive, member.c_str()))
        return {};
    const RGBQUAD* table = dib.GetColorTable();
    const auto fade = FadeColours();
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const int v = *dib.GetPixelAddress(x, y);
            if (morph && v >= kFadeFirstEntry && v <= kFadeLastEntry) {
                // Undoes the sum in DrawFadeFrame: at 81 past the first entry, 81 / 15 is 5, kRed,
                // and 81 % 15 is 6, kGold.
                const int c = morph == 1 ? (v - kFadeFirstEntry) / kFadeColours
                                         : (v - kFadeFirstEntry) % kFadeColours;
                image.setPixel(x, y, QRgb(0xFF000000u | fade[std::size_t(c)]));
            } else {
                const RGBQUAD& e = table[v];
                image.setPixel(x, y, qRgb(e.rgbRed, e.rgbGreen, e.rgbBlue));
            }
        }
    return image;
}

}  // namespace

bool MakeSceneSheets(const Paths& paths, const std::string& folder, std::string* error) {
    const std::string disc = paths.stage + "/disc1/";
    struct Cell {
        QImage image;
        QString label;
    };
    std::vector<Cell> cells;
    for (const char* name : {"bordmax.bmp", "bordmin.bmp", "iblack.bmp"})
        cells.push_back({Staged(disc, "king.bag", name, 0), name});
    for (const char* name : {"kingin.bmp", "kingout.bmp"})
        cells.push_back({Staged(disc, "kinginfo.bag", name, 0), name});
    // Two cells per fade frame, one for each half, so the drawings it joins can be compared.
    for (const FadeFrame& frame : FadeFrames())
        for (int morph : {1, 2})
            cells.push_back({Staged(disc, "king.bag", frame.name, morph),
                             QStringLiteral("%1 (%2)").arg(frame.name).arg(morph)});
    constexpr int kColumns = 6, kCellW = 212, kCellH = 176;
    // Rounds up: 5 plain pictures and 2 * 23 fade halves make 51 cells, and 56 / 6 gives 9 rows.
    const int rows = int(cells.size() + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellW, rows * kCellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int x = int(i % kColumns) * kCellW + 6, y = int(i / kColumns) * kCellH + 4;
        // One unreadable picture ends the work here, before a sheet is saved.
        if (cells[i].image.isNull()) {
            *error = "scene sheet: cannot read " + cells[i].label.toStdString();
            return false;
        }
        // 200 by 150 keeps the shape of a 640 by 480 picture and leaves room for the label below
        // it.
        p.drawImage(QRect(x, y, 200, 150), cells[i].image);
        p.setPen(Qt::black);
        p.drawText(x, y + 166, cells[i].label);
    }
    p.end();
    if (!sheet.save(QString::fromStdString(folder + "/scene.png"))) {
        *error = "cannot write " + folder + "/scene.png";
        return false;
    }
    return true;
}

}  // namespace content
