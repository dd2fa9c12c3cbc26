// Contact sheets of the perspective and flying sets, read back from the stage through the
// program's readers and composed as the board view composes: pieces on their square points
// moved by the offset tables, nearer pieces drawn later, a marker and a raised piece.
#include <QImage>
#include <QPainter>

#include <cctype>
#include <cstring>
#include <memory>
#include <sstream>

#include "board/board_sets.h"
#include "content/sets3d.h"
#include "media/dib.h"

namespace content {

namespace {

// Null on any failed load, and the caller decides what that means: Position gives up without a
// board or a piece but goes on without a marker picture.
std::unique_ptr<CDIB> Load(const std::string& folder, const std::string& archive,
                           const std::string& member) {
    auto dib = std::make_unique<CDIB>();
    if (!dib->Load(folder.c_str(), archive.c_str(), member.c_str()))
        return nullptr;
    return dib;
}

// Takes the pixels as one byte each with a 256-entry table, then converts to RGB32 so that a
// painter can scale shots that had different palettes into one sheet.
QImage ToImage(const CDIB& dib) {
    QImage img(dib.Width(), dib.Height(), QImage::Format_Indexed8);
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = dib.GetColorTable()[i];
        colours.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    img.setColorTable(colours);
    // Row by row, because QImage pads its scan lines to four bytes and the source has its own row
    // layout. One copy of the whole block would skew widths that are not a multiple of four.
    for (int y = 0; y < dib.Height(); ++y)
        std::memcpy(img.scanLine(y), dib.GetPixelAddress(0, y), std::size_t(dib.Width()));
    return img.convertToFormat(QImage::Format_RGB32);
}

// A file that cannot be read gives an empty list, which Position's count check then turns into a
// failure.
std::vector<POINT> ReadPoints(const std::string& path) {
    std::string text;
    std::vector<POINT> points;
    if (!ReadFile(path, &text))
        return points;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines, lines starting with a semicolon and lines starting with a tab carry no
        // point. What is left counts one point a line, so an extra line shifts the points after
        // it.
        if (line.empty() || line[0] == ';' || line[0] == '\t')
            continue;
        std::istringstream xy(line);
        POINT p{};
        xy >> p.x >> p.y;
        points.push_back(p);
    }
    return points;
}

// Flattens the numbers of the file into one list, however many stand on a line. Reading a line
// stops at its first word that is not a number, so a trailing note does no harm.
std::vector<int> ReadOffsets(const std::string& path) {
    std::string text;
    std::vector<int> values;
    if (!ReadFile(path, &text))
        return values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream row(line);
        int v;
        while (row >> v)
            values.push_back(v);
    }
    return values;
}

// The starting position on a set, with e2 raised and e4 marked; null when a file is missing.
std::unique_ptr<CDIB> Position(const std::string& folder, const std::string& archive,
                               const std::string& boardName, const std::string& prefix,
                               const std::string& dataFile, const std::string& markerFolder,
                               const std::string& markerStem, int depthMode) {
    auto board = Load(folder, archive, boardName);
    const std::vector<POINT> points = ReadPoints(folder + dataFile);
    const std::vector<int> offsets = ReadOffsets(folder + prefix + ".flt");
    const std::vector<POINT> markers = ReadPoints(markerFolder + markerStem + ".dat");
    // Exact counts keep the indexing below within range: the last square is point 89 + 63 = 152,
    // the offsets are six tables of 64 squares, and the markers are one point for each square.
    if (!board || points.size() != 153 || offsets.size() != 384 || markers.size() != 64)
        return nullptr;
    // Draws onto the board picture itself, which is both canvas and result. The last argument is
    // the sprite's own top-left pixel, the corner in which ToScreenPicture of talk.cpp stores the
    // key colour.
    auto put = [&](CDIB& sprite, int x, int y) {
        sprite.CopyBits(board.get(), x, y, sprite.Width(), sprite.Height(), 0, 0,
                        *sprite.GetPixelAddress(0, 0));
    };
    // Drawn before the pieces so that they stand over it. A marker picture that does not load is
    // passed over, unlike a missing marker table.
    if (auto marker = Load(markerFolder, markerStem + ".bag", markerStem + "e4.bmp")) {
        const POINT at = markers[4 * 8 + 3];
        put(*marker, at.x, at.y);
    }
    static const int kTableOf[6] = {4, 5, 2, 0, 1, 3};  // "prnbkq" to the file's tables
    // Indices into "prnbkq" by column: 5 puts the queen on column 3 and 4 the king on column 4.
    static const int kBack[8] = {1, 2, 3, 5, 4, 3, 2, 1};
    struct Piece {
        int row, column, piece;
        bool black, raised;
        int z;
    };
    std::vector<Piece> pieces;
    // Rows 0 and 1 hold the black pieces, 6 and 7 the white ones. Row 6, column 4 is therefore e2.
    for (int row : {0, 1, 6, 7})
        for (int column = 0; column < 8; ++column) {
            Piece p{row,
                    column,
                    row == 0 || row == 7 ? kBack[column] : 0,
                    row < 2,
                    row == 6 && column == 4,
                    0};
            // A smaller z is drawn earlier. Mode 1 starts with column 7, mode 2 with column 0, and
            // other modes with row 0.
            p.z = depthMode == 1 ? -column : depthMode == 2 ? column : row;
            pieces.push_back(p);
        }
    // Stable, so pieces of equal z keep the order they were built in, row by row. In mode 2,
    // column 0 is drawn as rows 0, 1, 6, 7.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.z < b.z; });
    for (const Piece& p : pieces) {
        // The digit in the sprite's name: 1 for black, 2 for white, 4 for the raised pawn. A black
        // knight is the prefix followed by "n1.bmp".
        const int n = p.black ? 1 : p.raised ? 4 : 2;
        auto sprite = Load(folder, archive, prefix + "prnbkq"[p.piece] + char('0' + n) + ".bmp");
        if (!sprite)
            return nullptr;
        // Row 6, column 4 gives index 52, so the raised pawn stands on points[141].
        const int index = p.row * 8 + p.column;
        const POINT at = points[std::size_t(89 + index)];
        // The point is where the middle of the sprite's foot goes, and the table then moves it
        // down, or up when negative. A 40 by 80 sprite at point (300, 200) with offset -5 lands at
        // (280, 115). The king on row 7, column 4 reads table 1 at 64 + 60 = 124.
        put(*sprite, at.x - sprite->Width() / 2,
            at.y - sprite->Height() + offsets[std::size_t(kTableOf[p.piece] * 64 + index)]);
    }
    return board;
}

bool Save(const QImage& sheet, const std::string& file, std::string* error) {
    if (sheet.save(QString::fromStdString(file)))
        return true;
    *error = "cannot write " + file;
    return false;
}

}  // namespace

// Writes the size sheets, the flying sheets and the lineup in that order and stops at the first
// failure, so sheets saved before it stay in the folder.
bool MakeSet3DSheets(const Paths& paths, const std::string& folder, std::string* error) {
    using namespace board_sets;
    const std::string disc = paths.stage + "/disc1/";
    // Each size: every offered style on the size's first offered board.
    for (int size = 0; size < 3; ++size) {
        const std::vector<int> styles = OfferedPieces(1, size);
        const std::vector<int> boards = OfferedBoards(1, size);
        std::vector<QImage> shots;
        // Runs to the longer list and wraps the shorter one, so boards change along with styles.
        // With five styles and three boards the fourth shot has style 3 on board 0. Both lists
        // need an entry, as the remainders divide by their sizes.
        for (std::size_t i = 0; i < std::max(styles.size(), boards.size()); ++i) {
            Choice c;
            c.kind = 1;
            c.size = size;
            c.pieces = styles[i % styles.size()];
            c.board = boards[i % boards.size()];
            const Built b = BuildConfig(c, "");
            std::string setFolder = b.record.setFolder;
            // The record spells its folder with backslashes, which are not separators on Linux.
            std::replace(setFolder.begin(), setFolder.end(), '\\', '/');
            char stem[16];
            // The precision pads the number to two digits: tile set 7 gives "hs07t", the stem of
            // the marker table, archive and pictures.
            std::snprintf(stem, sizeof stem, "hs%.2ut", b.record.tileSet);
            auto dib = Position(disc + setFolder, b.record.archive, b.record.boardBitmap, b.prefix,
                                b.record.dataFile, disc + "tiles/", stem, 0);
            if (!dib) {
                *error = std::string("cannot compose ") + b.record.archive;
                return false;
            }
            shots.push_back(ToImage(*dib));
        }
        // Shots are shown at half size, with the first one setting the cell for the rest. Rows are
        // rounded up: five shots take (5 + 3) / 4 = 2 rows.
        const int w = shots[0].width() / 2, h = shots[0].height() / 2, columns = 4;
        QImage sheet(w * columns, h * int((shots.size() + columns - 1) / columns),
                     QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the last row may have cells without a shot.
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (std::size_t i = 0; i < shots.size(); ++i)
            painter.drawImage(QRect(int(i % columns) * w, int(i / columns) * h, w, h), shots[i]);
        painter.end();
        if (!Save(sheet, folder + "/sets3d-" + kSizes3D[size].code + ".png", error))
            return false;
    }
    for (int style : OfferedPieces(2, 0)) {
        std::vector<QImage> shots;
        // Shots are stored in viewpoint order, because the sheet below looks them up by
        // ViewpointIndex.
        for (int view = 0; view < 27; ++view) {
            Choice c;
            c.kind = 2;
            c.board = 10;
            c.pieces = style;
            c.viewpoint = view;
            const Built b = BuildConfig(c, "");
            std::string setFolder = b.record.setFolder;
            std::replace(setFolder.begin(), setFolder.end(), '\\', '/');
            char stem[16];
            std::snprintf(stem, sizeof stem, "hsf%.2ut", b.record.tileSet);
            auto dib =
                Position(disc + setFolder, b.record.archive, b.record.boardBitmap, b.prefix,
                         b.record.dataFile, disc + "tiles/flying/", stem, int(b.record.depthMode));
            if (!dib) {
                *error = std::string("cannot compose ") + b.record.archive;
                return false;
            }
            shots.push_back(ToImage(*dib));
        }
        const int w = shots[0].width() / 2, h = shots[0].height() / 2;
        // Not filled first: the 3 by 9 loops paint over the whole sheet.
        QImage sheet(w * 9, h * 3, QImage::Format_RGB32);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // As the sheet's scroll bars place them: vertical 1..3 down, horizontal 1..9 across.
        for (int v = 1; v <= 3; ++v)
            for (int hz = 1; hz <= 9; ++hz)
                painter.drawImage(QRect((hz - 1) * w, (v - 1) * h, w, h),
                                  shots[std::size_t(ViewpointIndex(v, hz))]);
        painter.end();
        if (!Save(sheet, folder + "/flying-" + kPieces3D[style].code + ".png", error))
            return false;
    }
    // The lineup's pictures, four to a row.
    std::vector<QImage> lineups;
    for (const LineupRow& row : kLineupRows) {
        std::string member = std::string(row.code) + "lineup.bmp";
        // The member names start with two lower-case letters, while the row's code may not. The
        // appended "lineup.bmp" makes index 1 valid for a code of any length.
        member[0] = char(std::tolower(static_cast<unsigned char>(member[0])));
        member[1] = char(std::tolower(static_cast<unsigned char>(member[1])));
        auto dib = Load(disc, "lineup.bag", member);
        if (!dib) {
            *error = "cannot read " + member + " of lineup.bag";
            return false;
        }
        lineups.push_back(ToImage(*dib));
    }
    // Room for twelve pictures of 560 by 420, drawn unscaled. A thirteenth would start at y =
    // 1260, below the sheet's edge.
    QImage sheet(560 * 4, 420 * 3, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < lineups.size(); ++i)
        painter.drawImage(int(i % 4) * 560, int(i / 4) * 420, lineups[i]);
    painter.end();
    return Save(sheet, folder + "/lineup.png", error);
}

}  // namespace content
