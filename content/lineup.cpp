/*
 * Makes a picture of each piece set in board_sets::kLineupRows, packed into one archive, and a
 * text file for each set. The archive job loads the piece models, renders each set and passes the
 * pieces to DrawLineupPicture. That function paints palette indexes in layers, each over the last:
 * backdrop, name boxes, title, pieces. Since a pixel is an index and can't be blended, text is
 * drawn without smoothing and shades are mixed by dithering. The text jobs read and check the
 * descriptions when they run, not when they are added.
 */
#include "content/lineup.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

#include "board/board_sets.h"
#include "content/render3d.h"
#include "content/sets3d.h"
#include "media/bag_archive.h"

namespace content {

namespace {

// TextCover draws on an image of this size and PutCover reads it at the picture's own coordinates,
// so the picture must not be larger.
constexpr int kWidth = 560, kHeight = 420;

std::string Lower(const std::string& s) {
    // The cast matters: tolower is undefined for a negative char.
    std::string out = s;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Text cover without smoothing, so every pixel is in or out.
QImage TextCover(const QString& text, const QFont& font, const QRect& box, int flags) {
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont f = font;
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, flags, text);
    return img;
}

void PutCover(Picture& pic, const QImage& cover, BYTE index) {
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (qAlpha(cover.pixel(x, y)) >= 128)
                pic.At(x, y) = index;
}

// A camera low over the board that shows the pieces nearly from the side, large.
Camera LineupCamera() {
    return MakeCamera(CameraPlace{"lineup", 900, 675, 18, 0, 0, false});
}

std::string DescriptionsPath(const Paths& p) {
    return p.source + "/lineup/descriptions.txt";
}

// The descriptions by lower-case code; false with an error when a set has none.
bool ReadDescriptions(const Paths& p, std::map<std::string, std::string>* out, std::string* error) {
    std::string text;
    if (!ReadFile(DescriptionsPath(p), &text)) {
        *error = "cannot read " + DescriptionsPath(p);
        return false;
    }
    // Collects lines under the last header. Blank and '#' lines are dropped, the rest end in CR LF
    // whatever the source used, and a repeated header adds to the earlier text.
    std::istringstream in(text);
    std::string line, code;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // A header is exactly two characters in brackets: "[ab]" gives "ab". It is stored as
        // written, so it must be lower-case to be found by the check below. Naming the entry
        // creates it, even if no text follows.
        if (line[0] == '[' && line.size() == 4 && line[3] == ']') {
            code = line.substr(1, 2);
            (*out)[code];
            continue;
        }
        if (code.empty()) {
            *error = "descriptions.txt: text before the first set";
            return false;
        }
        (*out)[code] += line + "\r\n";
    }
    // Checks all the sets, not just the one a caller wants, so one missing text fails each of the
    // text jobs.
    for (const board_sets::LineupRow& row : board_sets::kLineupRows)
        if (out->count(Lower(row.code)) == 0 || out->at(Lower(row.code)).empty()) {
            *error = std::string("descriptions.txt has no text for ") + row.code;
            return false;
        }
    return true;
}

}  // namespace

// `pieces` holds two pictures per kind in "prnbkq" order; only the first of each pair is used, and
// ColourPiece makes both colours from it.
Picture DrawLineupPicture(int row, const std::vector<Picture>& pieces) {
    const board_sets::LineupRow& set = board_sets::kLineupRows[std::size_t(row)];
    const int style = board_sets::PieceIndexOfRow(row);
    Picture pic;
    pic.width = kWidth;
    pic.height = kHeight;
    pic.palette = Palette3D(style, FlyingBoard2D());
    pic.pixels.assign(std::size_t(kWidth) * kHeight, 0);
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // A dark wood backdrop, lighter towards the middle.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // t is highest at row 190, 0.12 + 0.3 = 0.42, and falls to about 0.17 at the top and
            // 0.12 at the bottom, so it stays within the ramp.
            const double t = 0.12 + 0.3 * (1 - std::abs(y - 190) / 230.0);
            const double step = t * (kRampLength - 1);
            const int base = int(step);
            // Ordered dithering: the fraction between two shades decides how many of each 16
            // pixels take the higher one. A fraction of 0.5 gives 8, which beats the cells 0 to 7,
            // so half of them go up.
            const int up = (step - base) * 16 > kBayer[y % 4][x % 4] + 0.5 ? 1 : 0;
            pic.At(x, y) = BYTE(kRampFrame + std::min(kRampLength - 1, base + up));
        }
    // The name boxes, this set's lit.
    QFont small("DejaVu Sans");
    small.setPixelSize(11);
    small.setBold(true);
    for (int r = 0; r < int(board_sets::kLineupRows.size()); ++r) {
        const board_sets::LineupRow& box = board_sets::kLineupRows[std::size_t(r)];
        const bool lit = r == row;
        // The box spans columns 6 to 101 with a border one pixel wide. The name's rectangle,
        // columns 8 to 99 and rows top + 3 to top + 29, stays inside it.
        for (int y = box.top + 2; y <= box.top + 30; ++y)
            for (int x = 6; x <= 101; ++x) {
                const bool edge = y == box.top + 2 || y == box.top + 30 || x == 6 || x == 101;
                pic.At(x, y) = edge ? BYTE(kIndexBlack)
                                    : RampIndex3D(lit ? kRampDark : kRampLight, lit ? 0.35 : 0.8);
            }
        PutCover(pic,
                 TextCover(QString::fromLatin1(box.name), small, QRect(8, box.top + 3, 92, 27),
                           Qt::AlignCenter | Qt::TextWordWrap),
                 lit ? kIndexWhite : kIndexBlack);
    }
    QFont big("DejaVu Sans");
    big.setPixelSize(26);
    big.setBold(true);
    // Starts at column 120, clear of the name boxes.
    PutCover(pic,
             TextCover(QString::fromLatin1(set.name), big, QRect(120, 8, 430, 40),
                       Qt::AlignLeft | Qt::AlignVCenter),
             kIndexWhite);
    // The pieces: king, queen, bishop, knight, rook, pawn, white above black.
    static const int kOrder[6] = {4, 5, 3, 2, 1, 0};  // "prnbkq" indexes
    for (int colour = 0; colour < 2; ++colour) {
        // The row on which the pieces stand: each is placed by its bottom edge, so tall and short
        // ones line up.
        const int baseline = colour == 0 ? 178 : 305;
        for (int i = 0; i < 6; ++i) {
            const Picture piece =
                ColourPiece(pieces[std::size_t(kOrder[i] * 2)], colour == 1, pic.palette);
            // Centres run from 160 for the king to 160 + 5 * 72 = 520 for the pawn.
            const int cx = 160 + i * 72;
            const int x0 = cx - piece.width / 2, y0 = baseline - piece.height;
            for (int y = 0; y < piece.height; ++y)
                for (int x = 0; x < piece.width; ++x) {
                    const int tx = x0 + x, ty = y0 + y;
                    // Key pixels are see-through and leave the backdrop. The limit of 105 keeps a
                    // wide piece off the name boxes, and the other tests keep it inside the
                    // picture.
                    if (piece.At(x, y) != kIndexKey && tx > 105 && ty > 0 && tx < kWidth &&
                        ty < kHeight)
                        pic.At(tx, ty) = piece.At(x, y);
                }
        }
    }
    return pic;
}

void AddLineupJobs(Generator& g) {
    Job job;
    job.name = "lineup";
    job.outputs = {{Root::kStage, "disc1/lineup.bag"}};
    // Besides the models, the key covers the drawing code itself and the Qt version, since Qt
    // draws the text: a change to any of these changes the key without a new number in "lineup 1".
    job.key = [](const Paths& p) {
        return HashParts({"lineup 1", qVersion(), HashFile(p.source + "/lineup.cpp"),
                          HashFile(p.source + "/render3d.cpp"),
                          HashFile(p.source + "/pieces3d/models.txt"),
                          HashFile(p.source + "/../board/board_sets.cpp")});
    };
    job.run = [](const Paths& p, std::string* error) {
        std::string text;
        // The models must be loaded before the loop: RenderPieces3D is given only a camera and a
        // set, not the models.
        if (!ReadFile(p.source + "/pieces3d/models.txt", &text) || !LoadPieceModels(text, error)) {
            if (error->empty())
                *error = "cannot read the piece models";
            return false;
        }
        const Camera camera = LineupCamera();
        BagPacker packer;
        for (int row = 0; row < int(board_sets::kLineupRows.size()); ++row) {
            // The row's place in the table is not used as the set's number; PieceIndexOfRow
            // translates it.
            const PieceRenders r = RenderPieces3D(camera, board_sets::PieceIndexOfRow(row));
            const std::vector<Picture> pieces(r.pictures.begin(), r.pictures.end());
            const std::string member =
                Lower(board_sets::kLineupRows[std::size_t(row)].code) + "lineup.bmp";
            if (!packer.Add(member, EncodePicture(DrawLineupPicture(row, pieces)))) {
                *error = "cannot pack " + member;
                return false;
            }
        }
        const std::vector<BYTE> bag = packer.Build();
        if (WriteFileAtomic(p.stage + "/disc1/lineup.bag", std::string(bag.begin(), bag.end())))
            return true;
        *error = "cannot write disc1/lineup.bag";
        return false;
    };
    g.Add(std::move(job));

    for (const board_sets::LineupRow& row : board_sets::kLineupRows) {
        // Copied into the key and run functions, which outlive the loop.
        const std::string code = Lower(row.code);
        Job text;
        text.name = "lineup/" + code + ".txt";
        text.outputs = {{Root::kStage, "disc1/" + code + ".txt"}};
        text.key = [code](const Paths& p) {
            // Hashes the whole descriptions file, so an edit to one set's text changes the keys of
            // all the text jobs.
            return HashParts({"lineup text 1", code, HashFile(DescriptionsPath(p))});
        };
        text.run = [code](const Paths& p, std::string* error) {
            std::map<std::string, std::string> texts;
            if (!ReadDescriptions(p, &texts, error))
                return false;
            if (WriteFileAtomic(p.stage + "/disc1/" + code + ".txt", texts[code]))
                return true;
            *error = "cannot write disc1/" + code + ".txt";
            return false;
        };
        g.Add(std::move(text));
    }
}

}  // namespace content
