// The perspective and flying boards: point files, square regions, pieces on their square
// points with the set's offsets, and per-square marker pictures.
#include "board/board_geometry_3d.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/chess_app.h"
#include "media/dib.h"
#include "media/sprite.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/region.h"
#include "platform/win/debug.h"
#include "platform/win/paths.h"
#include "resources/string_ids.h"

namespace {

// The offset table of each piece kind (pawn, rook, bishop, queen, king, knight); the file
// holds them in the order bishop, king, knight, queen, pawn, rook.
constexpr int kTableOfKind[6] = {4, 5, 0, 3, 1, 2};

const char* DataFolder() {
    const char* folder = TheApp().m_dataFolder;
    return folder ? folder : "";
}

// One point line: two integers split at blanks.
POINT ParsePoint(const char* line) {
    // Only blanks separate the numbers: "120 45" gives (120, 45). If the second number is missing,
    // y becomes 0.
    POINT p{0, 0};
    const char* s = line;
    while (*s == ' ')
        ++s;
    p.x = std::atoi(s);
    while (*s && *s != ' ')
        ++s;
    while (*s == ' ')
        ++s;
    p.y = std::atoi(s);
    return p;
}

}  // namespace

// Returns -1 when the file cannot be opened, otherwise the number of points read, which may be
// less than count. Points the file does not supply stay at (0, 0), so a short file is no error to
// callers that test only for a negative result.
int BoardGeometry3D::ReadPointFile(const char* path, POINT* points, int count) {
    for (int i = 0; i < count; ++i)
        points[i] = POINT{0, 0};
    std::FILE* in = std::fopen(win::MapPath(path).c_str(), "r");
    if (!in)
        return -1;
    char line[80];
    int read = 0;
    while (read < count && std::fgets(line, sizeof line, in)) {
        const std::size_t length = std::strlen(line);
        // A line longer than the buffer goes on in the next read: drop its rest.
        if (length == sizeof line - 1 && line[length - 1] != '\n') {
            // The first 79 characters are still parsed; only the remainder of the line is dropped,
            // so that it is not taken for another point.
            int c;
            while ((c = std::fgetc(in)) != EOF && c != '\n') {
            }
        }
        // Empty lines, comments after a semicolon and lines starting with a tab do not count as
        // points.
        if (line[0] == '\n' || line[0] == '\r' || line[0] == ';' || line[0] == '\t' ||
            line[0] == '\0')
            continue;
        points[read++] = ParsePoint(line);
    }
    std::fclose(in);
    return read;
}

BoardGeometry3D::BoardGeometry3D() = default;

// Clears the 3-D markers itself, because the base destructor can only reach the base class's own
// table. As there, a view that was set must still exist.
BoardGeometry3D::~BoardGeometry3D() {
    FreeRegions();
    BoardGeometry3D::RemoveAllMarkers();
    delete[] m_markers3D;
    delete[] m_pGrid;
    delete[] m_pSquarePoints;
    delete[] m_pMarkerPositions;
}

// Each handle is set to null after deletion, so this can run repeatedly, and PointToSquare skips a
// null region.
void BoardGeometry3D::FreeRegions() {
    for (HRGN& region : m_squareRegions) {
        if (region)
            DeleteObject(region);
        region = nullptr;
    }
}

void BoardGeometry3D::Init(CChessBdView* view, BOOL flipped) {
    m_pView = view;
    m_flipped = flipped;
    // The side is kept in the record as well as in m_flipped, so WriteConfig stores it.
    m_pConfig->flipped = flipped ? 1 : 0;
    m_kind = 2;
    if (m_markers3D) {
        RemoveAllMarkers();
        delete[] m_markers3D;
    }
    m_markers3D = new SquareMarker[kSquares];
    for (int i = 0; i < kSquares; ++i) {
        // No square has rank 0, so an unused entry matches no lookup.
        m_markers3D[i].rank = '0';
        m_markers3D[i].file = '0';
    }
    // Zeroed, so that a file that cannot be read leaves defined points.
    delete[] m_pGrid;
    delete[] m_pSquarePoints;
    delete[] m_pMarkerPositions;
    m_pGrid = new POINT[kGridPoints]();
    m_pSquarePoints = new POINT[kSquares]();
    m_pMarkerPositions = new POINT[kSquares]();
    // The old regions belong to the discarded grid. Until Create builds new ones, PointToSquare
    // finds no square and IsOutsideBoard reports every point as outside.
    FreeRegions();
    if (m_hBoardRegion)
        DeleteObject(m_hBoardRegion);
    m_hBoardRegion = nullptr;
}

int BoardGeometry3D::Create() {
    // A null grid means that Init has not run and there is nowhere to put the points.
    if (!m_pGrid)
        return 0;
    if (m_pConfig->kind != kBoardPerspective && m_pConfig->kind != kBoardFlying) {
        win::DebugPrintf("board record of kind %u is no perspective board\n", m_pConfig->kind);
        AfxMessageBox(kTextNoSetGeometry);
        return 0;
    }
    // Order matters from here on: the picture first, then the point files, then the regions, which
    // are built from the points just read. When the point files fail, the new picture is already
    // in the view.
    if (!LoadBoardBitmap())
        return 0;
    if (!ReadGeometryFiles())
        return 0;
    CreateSquareRegions();
    CreateBoardRegion();
    // The result is not needed: a set without an offset file works, since SquareToPoint looks at
    // the offsetTables field before using a table.
    LoadOffsetTables();
    return 1;
}

bool BoardGeometry3D::ReadGeometryFiles() {
    char path[600];
    if (m_pConfig->copiedFiles)
        std::snprintf(path, sizeof path, "%stiles\\flying\\hsf%.2ut.dat", DataFolder(),
                      m_pConfig->tileSet);
    else
        std::snprintf(path, sizeof path, "%stiles\\hs%.2ut.dat", DataFolder(), m_pConfig->tileSet);
    // Missing marker positions are reported but do not stop the board: all positions are then (0,
    // 0). A missing set geometry, read below, does stop it.
    if (ReadPointFile(path, m_pMarkerPositions, kSquares) < 0) {
        win::DebugPrintf("marker positions %s cannot be read\n", path);
        AfxMessageBox(kTextNoMarkerPositions);
    }

    POINT points[kGeometryLines];
    int read = -1;
    // IsSafeConfig accepts an empty data file name, but this board cannot do without the file, so
    // the name is tested again on its own.
    if (IsSafeConfig(*m_pConfig) && IsPlainFileName(m_pConfig->dataFile)) {
        std::snprintf(path, sizeof path, "%s%s", m_setPath, m_pConfig->dataFile);
        read = ReadPointFile(path, points, kGeometryLines);
    }
    if (read < 0) {
        win::DebugPrintf("set geometry %s%s cannot be read\n", m_setPath, m_pConfig->dataFile);
        AfxMessageBox(kTextNoSetGeometry);
        return false;
    }
    // The order of lines in the file is fixed: two that are skipped, the two anchors, the four
    // board corners, the grid and the square points. The corners are therefore points 4 to 7 and
    // the grid starts at point 8; one line missing early on shifts everything after it.
    const POINT* p = points + 2;
    m_anchorA = *p++;
    m_anchorB = *p++;
    m_anchorB = POINT{0, 0};
    for (POINT& corner : m_corners)
        corner = *p++;
    for (int i = 0; i < kGridPoints; ++i)
        m_pGrid[i] = *p++;
    for (int i = 0; i < kSquares; ++i)
        m_pSquarePoints[i] = *p++;
    return true;
}

void BoardGeometry3D::CreateSquareRegions() {
    FreeRegions();
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            // The grid has nine points in a row, one more than there are squares. Row 2, column 3
            // uses points 21, 22, 31 and 30 and becomes region 19. Going round the square in this
            // order keeps the outline from crossing itself.
            const POINT quad[4] = {m_pGrid[row * 9 + column], m_pGrid[row * 9 + column + 1],
                                   m_pGrid[(row + 1) * 9 + column + 1],
                                   m_pGrid[(row + 1) * 9 + column]};
            m_squareRegions[row * 8 + column] = CreatePolygonRgn(quad, 4, WINDING);
        }
}

void BoardGeometry3D::CreateBoardRegion() {
    if (m_hBoardRegion)
        DeleteObject(m_hBoardRegion);
    // The outline comes from the file's four corners, not from the grid, so it is independent of
    // the square regions.
    m_hBoardRegion = CreatePolygonRgn(m_corners, 4, WINDING);
}

bool BoardGeometry3D::IsOutsideBoard(POINT point) {
    return !m_hBoardRegion || !PtInRegion(m_hBoardRegion, point.x, point.y);
}

int BoardGeometry3D::SquareIndex(char rank, char file) const {
    // The index counts squares as they appear on screen, row by row from the top left. e4 is 4 * 8
    // + 4 = 36, and flipped it is 3 * 8 + 3 = 27. Nothing is checked here; callers test the result
    // against kSquares.
    int column = file - 'a';
    int row = '8' - rank;
    if (m_flipped) {
        column = 'h' - file;
        row = rank - '1';
    }
    return row * 8 + column;
}

void BoardGeometry3D::IndexToSquare(int index, char* rank, char* file) const {
    // The reverse of SquareIndex for the same side: 36 gives e4, and so does 27 when flipped.
    if (m_flipped) {
        *rank = char('1' + index / 8);
        *file = char('h' - index % 8);
    } else {
        *rank = char('8' - index / 8);
        *file = char('a' + index % 8);
    }
}

int BoardGeometry3D::PointToSquare(POINT point, char* rank, char* file) {
    // Searches from the last square back, so where two regions overlap the one with the higher
    // index, further down the screen, wins. Without a hit, rank and file stay untouched.
    for (int index = kSquares - 1; index >= 0; --index) {
        if (!m_squareRegions[index] || !PtInRegion(m_squareRegions[index], point.x, point.y))
            continue;
        IndexToSquare(index, rank, file);
        const char lower = char(std::tolower(static_cast<unsigned char>(*file)));
        return *rank >= '1' && *rank <= '8' && lower >= 'a' && lower <= 'h' ? 1 : 0;
    }
    return 0;
}

void BoardGeometry3D::SquareToPoint(char rank, char file, int* x, int* y, CSprite* sprite) {
    const int index = SquareIndex(rank, file);
    if (index < 0 || index >= kSquares || !m_pSquarePoints) {
        *x = *y = kOffBoardPosition;
        return;
    }
    // The square point is where the piece stands: the sprite is centred on it and its bottom edge
    // rests there. With the point (300, 200) and a sprite of 40 by 90 the result is (280, 110).
    // Without a sprite it is the point itself.
    const POINT p = m_pSquarePoints[index];
    const int width = sprite ? sprite->GetWidth() : 0;
    const int height = sprite ? sprite->GetHeight() : 0;
    *x = p.x - width / 2;
    *y = p.y - height;
    if (!m_pConfig->offsetTables)
        return;
    // Only pieces have offsets; the cast gives null for any other sprite and for no sprite. The
    // kind test keeps the index inside the six entries of kTableOfKind.
    const auto* piece = dynamic_cast<const CChessPiece*>(sprite);
    if (!piece || piece->GetKind() > 5)
        return;
    // The table is read with the screen index, so an offset belongs to a place on the screen and
    // not to a named square. It moves the piece vertically only.
    if (const std::int32_t* table = m_pOffsetTables[kTableOfKind[piece->GetKind()]])
        *y += table[index];
}

void BoardGeometry3D::GetSquareCorners(char rank, char file, POINT corners[4]) const {
    // For a square off the board, or before Init, the corners are left as the caller passed them.
    // Otherwise they follow the same order as the square regions.
    const int index = SquareIndex(rank, file);
    if (index < 0 || index >= kSquares || !m_pGrid)
        return;
    const int row = index / 8, column = index % 8;
    corners[0] = m_pGrid[row * 9 + column];
    corners[1] = m_pGrid[row * 9 + column + 1];
    corners[2] = m_pGrid[(row + 1) * 9 + column + 1];
    corners[3] = m_pGrid[(row + 1) * 9 + column];
}

void BoardGeometry3D::ShiftAnchorA(int dx, int dy) {
    m_anchorA.x += dx;
    m_anchorA.y += dy;
}

void BoardGeometry3D::ShiftAnchorB(int dx, int dy) {
    m_anchorB.x += dx;
    m_anchorB.y += dy;
}

void BoardGeometry3D::DrawBorder(CDC* dc) {
    if (!dc || !m_pGrid)
        return;
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    CPen* old = dc->SelectObject(&pen);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const POINT a = m_pGrid[row * 9 + column], b = m_pGrid[row * 9 + column + 1],
                        c = m_pGrid[(row + 1) * 9 + column + 1],
                        d = m_pGrid[(row + 1) * 9 + column];
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
            dc->LineTo(c.x, c.y);
            dc->LineTo(d.x, d.y);
            dc->LineTo(a.x, a.y);
        }
    // The old pen goes back before the new one is destroyed at the end of the function, since GDI
    // objects must not be deleted while selected in a device context.
    dc->SelectObject(old);
}

// ---- Square markers ------------------------------------------------------------------------

void BoardGeometry3D::MarkSquare(char rank, char file) {
    AddMarker(rank, file);
}

void BoardGeometry3D::MarkerNames(char rank, char file, char* member, char* archive,
                                  char* folder) const {
    // The picture's own label of the square.
    char shownFile = file, shownRank = rank;
    // Pictures are labelled as seen from the unflipped side, so a flipped board asks for the
    // square that normally occupies the same place: e4 becomes d5. With set 3 the member is then
    // hs03td5.bmp in hs03t.bag.
    if (m_flipped) {
        shownFile = char('a' + ('h' - file));
        shownRank = char('1' + ('8' - rank));
    }
    const unsigned set = m_pConfig->tileSet;
    const bool flying = m_pConfig->copiedFiles != 0;
    // The sizes written here must match the caller's buffers: 32 for member and archive, 300 for
    // folder.
    std::snprintf(member, 32, flying ? "hsf%.2ut%c%c.bmp" : "hs%.2ut%c%c.bmp", set, shownFile,
                  shownRank);
    std::snprintf(archive, 32, flying ? "hsf%.2ut.bag" : "hs%.2ut.bag", set);
    std::snprintf(folder, 300, flying ? "%stiles\\flying\\" : "%stiles\\", DataFolder());
}

int BoardGeometry3D::FindFreeMarkerSlot() {
    if (!m_markers3D)
        return 0;
    for (int i = 0; i < kSquares; ++i)
        if (!m_markers3D[i].sprite)
            return i;
    AfxMessageBox(kTextTooManyMarkers);
    RemoveAllMarkers();
    return 0;
}

void BoardGeometry3D::AddMarker(char rank, char file) {
    // Testing the characters first keeps the position computed below within 0..63.
    if (!m_markers3D || rank < '1' || rank > '8' || file < 'a' || file > 'h')
        return;
    const int slot = FindFreeMarkerSlot();
    char member[32], archive[32], folder[300];
    MarkerNames(rank, file, member, archive, folder);
    char shownFile = file, shownRank = rank;
    if (m_flipped) {
        shownFile = char('a' + ('h' - file));
        shownRank = char('1' + ('8' - rank));
    }
    // The position file runs up each file from rank 1, unlike the row order of SquareIndex: a1 is
    // 0, a8 is 7, and e4 is 4 + 4 * 8 - 1 = 35.
    const int position = (shownRank - '0') + (shownFile - 'a') * 8 - 1;
    auto* sprite = new CSprite;
    if (!sprite->Load(folder, archive, member)) {
        win::DebugPrintf("marker %s of %s cannot be loaded\n", member, archive);
        delete sprite;
        return;
    }
    SquareMarker& marker = m_markers3D[slot];
    marker.sprite = sprite;
    marker.rank = rank;
    marker.file = file;
    // The position is set before the sprite joins the view's list and is refreshed, so it is drawn
    // in its final place.
    sprite->SetPosition(m_pMarkerPositions[position].x, m_pMarkerPositions[position].y);
    sprite->SetZ(1000);
    if (m_pView) {
        m_pView->GetOverlayList().Insert(sprite);
        m_pView->RefreshSprite(sprite);
    }
}

void BoardGeometry3D::RemoveMarker(char rank, char file) {
    if (!m_markers3D)
        return;
    for (int i = 0; i < kSquares; ++i) {
        SquareMarker& marker = m_markers3D[i];
        if (!marker.sprite || marker.rank != rank || marker.file != file)
            continue;
        CSprite* sprite = marker.sprite;
        // The entry is released and the sprite unlinked before the repaint; the sprite itself has
        // to live until its rectangle has been read.
        marker.sprite = nullptr;
        if (m_pView) {
            m_pView->GetOverlayList().Remove(sprite);
            RECT rect;
            sprite->GetRect(&rect);
            m_pView->AddDirtyRect(rect);
            m_pView->FlushDirtyRects();
        }
        delete sprite;
        marker.rank = 'z';
        marker.file = '0';
        return;
    }
}

void BoardGeometry3D::RemoveAllMarkers() {
    // The destructor also comes through here for an object that was never initialised.
    if (!m_markers3D)
        return;
    for (char rank = '1'; rank <= '8'; ++rank)
        for (char file = 'a'; file <= 'h'; ++file)
            RemoveMarker(rank, file);
}
