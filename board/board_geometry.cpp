// The flat board: the configuration record on disk, the four square layouts of the 2-D sets,
// the square/pixel conversions, square markers and the piece offset file.
//
// The record is read from files the user's set choices produced, so its text fields are outside
// input: they are terminated after every read, and a record whose folder or file names would
// lead out of the set folder ("..", absolute paths, separators in a file name) loads nothing.
#include "board/board_geometry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "media/dib.h"
#include "media/sprite.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/region.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "resources/string_ids.h"

namespace {

constexpr int kMarkerCount = 64;
// The offset file holds up to six tables of 8 rows by 8 values, 48 rows in all. kOffsetTables must
// stay equal to the length of m_pOffsetTables in the header.
constexpr int kOffsetTables = 6;
constexpr int kOffsetValues = 64;

// Pixel measures of one 2-D set size. square is both width and height of a square, origin is where
// the first square starts on both axes, xOffset and yOffset move a piece from its square's corner,
// and markerShift corrects the horizontal place of a marker only.
struct Layout {
    int number;  // leading number of the data file name
    short square, xOffset, yOffset, origin;
    int markerShift;
};
constexpr Layout kLayouts[] = {
    {21, 20, 1, 1, 16, -1},
    {29, 28, -1, -2, 26, -3},
    {37, 36, 3, 3, 26, 1},
    {49, 48, 3, 3, 38, 1},
};
// A data file of another number gets the largest layout, as its markers do.
constexpr const Layout& kFallbackLayout = kLayouts[3];

// Returns a reference into the constant table, so the result stays valid for the whole run. An
// empty or non-numeric data file name arrives here as 0 and gets the fallback.
const Layout& LayoutFor(int number) {
    for (const Layout& layout : kLayouts)
        if (layout.number == number)
            return layout;
    return kFallbackLayout;
}

// A null folder becomes an empty string, because SetSetPath builds a std::string from the result
// and that must not be given null.
const char* InstallFolder() {
    const char* folder = TheApp().m_installFolder;
    return folder ? folder : "";
}

const char* DataFolder() {
    return TheApp().m_dataFolder;
}

// Takes the size from the array itself, so a text that is too long is cut to N - 1 characters and
// the field always ends in a zero. Null empties the field.
template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

template <std::size_t N>
void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

// A variant name has exactly twelve characters with a C at index 6, such as abcdefC1.bmp. Index 7
// then holds the digit that LoadConfig and Flip overwrite: 1 for the normal view, 2 for the
// flipped one. The length test also keeps both indexes within the text.
bool IsBoardBitmapVariant(const char* name) {
    return std::strlen(name) == 12 && (name[6] == 'C' || name[6] == 'c');
}

}  // namespace

// ---- The record's names as outside input ---------------------------------------------------

void TerminateTextFields(BoardConfig* config) {
    // The bytes come straight from disk and may fill a field without a zero, which would let
    // strlen or %s run on into the next field. A text field added to the record needs its line
    // here too.
    Terminate(config->setFolder);
    Terminate(config->archive);
    Terminate(config->dataFile);
    Terminate(config->boardBitmap);
    Terminate(config->offsetFile);
    for (int i = 0; i < 6; ++i) {
        Terminate(config->whiteNormal[i]);
        Terminate(config->whiteRaised[i]);
        Terminate(config->blackNormal[i]);
        Terminate(config->blackRaised[i]);
    }
    Terminate(config->description);
}

bool IsPlainFileName(const char* name) {
    // The empty name fails as well, so a caller for whom a name is optional has to test for that
    // first, as IsSafeConfig does.
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

bool IsInsideFolder(const char* relative) {
    if (!relative)
        return false;
    // A leading separator starts at a root and a colon can name a drive, so either would make the
    // path ignore the folder it is appended to.
    if (relative[0] == '\\' || relative[0] == '/' || std::strchr(relative, ':'))
        return false;
    // Walks the path part by part and compares whole parts, so "a\..\b" fails at its second part
    // while a name such as "..x", with length 3, passes. An empty path has no parts and passes
    // too.
    for (const char* part = relative; *part;) {
        const std::size_t length = std::strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += length;
        if (*part)
            ++part;
    }
    return true;
}

bool IsSafeConfig(const BoardConfig& config) {
    // The archive is required. The data file and the offset file may be empty: the 2-D layout then
    // falls back to the largest size, and LoadOffsetTables loads nothing.
    if (!IsInsideFolder(config.setFolder) || !IsPlainFileName(config.archive))
        return false;
    if (config.dataFile[0] && !IsPlainFileName(config.dataFile))
        return false;
    return !config.offsetFile[0] || IsPlainFileName(config.offsetFile);
}

// ---- Construction ----------------------------------------------------------------------------

BoardGeometry::BoardGeometry() : m_pConfig(new BoardConfig{}) {}

// Markers go before the table that holds them. Freeing one takes its sprite out of the view's
// overlay list, so a view that was set must still exist at this point.
BoardGeometry::~BoardGeometry() {
    for (std::int32_t*& table : m_pOffsetTables) {
        delete[] table;
        table = nullptr;
    }
    BoardGeometry::RemoveAllMarkers();
    delete[] m_pMarkers;
    delete m_pBoardDib;
    if (m_hBoardRegion)
        DeleteObject(m_hBoardRegion);
    delete m_pConfig;
}

void BoardGeometry::Init(CChessBdView* view, BOOL flipped) {
    // Old markers are removed while m_pView still names the view whose overlay list holds them;
    // only then is the new view stored.
    if (m_pMarkers) {
        RemoveAllMarkers();
        delete[] m_pMarkers;
    }
    m_markerShift = 0;
    m_pView = view;
    m_pMarkers = new SquareMarker[kMarkerCount];
    m_kind = 1;
    m_flipped = flipped;
    if (m_hBoardRegion)
        DeleteObject(m_hBoardRegion);
    m_hBoardRegion = nullptr;
}

// ---- The record on disk ------------------------------------------------------------------

int BoardGeometry::ReadConfig(const char* name) {
    char path[520];
    std::snprintf(path, sizeof path, "%s%s", InstallFolder(), name);
    // OPEN_ALWAYS creates a missing file, which then reads as zero bytes: the record keeps its
    // values and the result is 0. Share mode 0 makes the open fail while another handle has the
    // file open.
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        win::DebugPrintf("board record %s cannot be opened", path);
        return 0;
    }
    DWORD read = 0;
    ReadFile(file, m_pConfig, sizeof(BoardConfig), &read, nullptr);
    CloseHandle(file);
    TerminateTextFields(m_pConfig);
    // A failed read leaves the count at 0, so this one test covers both failure and a file that is
    // too short. A short file has by then overwritten the start of the record.
    return read == sizeof(BoardConfig) ? 1 : 0;
}

void BoardGeometry::WriteConfig(const char* name) {
    char path[520];
    std::snprintf(path, sizeof path, "%s%s", InstallFolder(), name);
    // A read-only file could not be opened for writing, so its attributes are reset first.
    SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        win::DebugPrintf("board record %s cannot be written", path);
        return;
    }
    DWORD written = 0;
    WriteFile(file, m_pConfig, sizeof(BoardConfig), &written, nullptr);
    CloseHandle(file);
}

int BoardGeometry::LoadConfig(const char* name) {
    // The result is not used: without a readable file, the path and the board are built from the
    // record in memory. The path has to be set before Create, which loads the bitmap from it.
    ReadConfig(name);
    SetSetPath();
    char* bitmap = m_pConfig->boardBitmap;
    if (IsBoardBitmapVariant(bitmap))
        bitmap[7] = m_flipped ? '2' : '1';
    return Create();
}

void BoardGeometry::SetSetPath() {
    std::string path = InstallFolder();
    // The flying board takes its files from the install folder itself, every other kind from its
    // set folder under the data folder. The parts are joined without a separator, so each folder
    // text must bring its own at the end.
    if (m_pConfig->kind != kBoardFlying)
        path = std::string(DataFolder()) + m_pConfig->setFolder;
    std::snprintf(m_setPath, sizeof m_setPath, "%s", path.c_str());
}

// ---- Setters of the record ---------------------------------------------------------------

void BoardGeometry::SetBoardBitmap(const char* name) {
    CopyField(m_pConfig->boardBitmap, name);
}
void BoardGeometry::SetSetFolder(const char* folder) {
    CopyField(m_pConfig->setFolder, folder);
}
void BoardGeometry::SetArchive(const char* name) {
    CopyField(m_pConfig->archive, name);
}
void BoardGeometry::SetDataFile(const char* name) {
    CopyField(m_pConfig->dataFile, name);
}
void BoardGeometry::SetPieceName(int table, int index, const char* name) {
    // An index outside 0..5 or a table outside 0..3 is ignored, which keeps the write inside the
    // record's arrays of six names.
    if (index < 0 || index >= 6)
        return;
    switch (table) {
        case 0:
            CopyField(m_pConfig->whiteNormal[index], name);
            break;
        case 1:
            CopyField(m_pConfig->whiteRaised[index], name);
            break;
        case 2:
            CopyField(m_pConfig->blackNormal[index], name);
            break;
        case 3:
            CopyField(m_pConfig->blackRaised[index], name);
            break;
        default:
            break;
    }
}

// ---- The board picture and its layout ------------------------------------------------------

int BoardGeometry::Create() {
    if (!LoadBoardBitmap())
        return 0;
    ComputeLayout();
    return 1;
}

int BoardGeometry::LoadBoardBitmap() {
    // Checked here, right before the names are used, because the setters can change the record
    // after it was read.
    if (!IsSafeConfig(*m_pConfig)) {
        win::DebugPrintf("board record names a file outside its set folder: %s%s",
                         m_pConfig->setFolder, m_pConfig->archive);
        return 0;
    }
    auto* dib = new CDIB;
    // The new picture is loaded before the old one is deleted, so a failed load leaves the current
    // board in place. If the back buffer fails later, the old picture is already gone and
    // m_pBoardDib ends up null.
    if (!dib->Load(m_setPath, m_pConfig->archive, m_pConfig->boardBitmap)) {
        delete dib;
        return 0;
    }
    delete m_pBoardDib;
    m_pBoardDib = dib;
    if (!m_pView || !m_pView->CreateBackBuffer(dib)) {
        delete m_pBoardDib;
        m_pBoardDib = nullptr;
        return 0;
    }
    m_pView->UseViewPalette(dib);
    m_pView->FitFrameToBoard();
    m_pView->RenderRect(nullptr);
    m_pView->BlitRect(nullptr);
    return 1;
}

int BoardGeometry::DataFileNumber() const {
    return std::atoi(m_pConfig->dataFile);
}

void BoardGeometry::ComputeLayout() {
    // The rectangle lies one pixel outside the squares because its edges count as outside. For
    // number 37 the origin is 26 and a square 36, so left is 25 and right is 8 * 36 + 26 + 1 =
    // 315.
    const Layout& layout = LayoutFor(DataFileNumber());
    m_squareWidth = m_squareHeight = layout.square;
    m_xOffset = layout.xOffset;
    m_yOffset = layout.yOffset;
    m_origin = layout.origin;
    m_markerShift = layout.markerShift;
    m_left = m_top = short(m_origin - 1);
    m_right = short(8 * m_squareWidth + m_origin + 1);
    m_bottom = short(8 * m_squareHeight + m_origin + 1);
}

void BoardGeometry::CreateBoardRegion() {
    const POINT corners[4] = {
        {m_left, m_top}, {m_right, m_top}, {m_right, m_bottom}, {m_left, m_bottom}};
    if (m_hBoardRegion)
        DeleteObject(m_hBoardRegion);
    m_hBoardRegion = CreatePolygonRgn(corners, 4, WINDING);
}

// Draws with whatever pen is selected in dc.
void BoardGeometry::DrawBorder(CDC* dc) {
    dc->MoveTo(m_left, m_top);
    dc->LineTo(m_right, m_top);
    dc->LineTo(m_right, m_bottom);
    dc->LineTo(m_left, m_bottom);
    dc->LineTo(m_left, m_top);
}

BOOL BoardGeometry::Flip() {
    BOOL switched = FALSE;
    char* bitmap = m_pConfig->boardBitmap;
    if (IsBoardBitmapVariant(bitmap)) {
        // m_flipped still holds the old side here, so the digits are the reverse of those in
        // LoadConfig. Create is virtual and reloads the picture; its result does not change what
        // Flip returns.
        bitmap[7] = m_flipped ? '1' : '2';
        Create();
        switched = TRUE;
    }
    m_flipped = !m_flipped;
    return switched;
}

// ---- Squares and points --------------------------------------------------------------------

void BoardGeometry::SquareToPoint(char rank, char file, int* x, int* y, CSprite*) {
    // Row and column count from the top left of the screen. For e4 with squares of 48, origin 38
    // and offset 3, both are 4 and x = y = 48 * 4 + 38 + 3 = 233; flipped, both are 3 and the
    // result is 185.
    int column = file - 'a';
    int row = '8' - rank;
    if (m_flipped) {
        column = 'h' - file;
        row = rank - '1';
    }
    *x = m_squareWidth * column + m_origin + m_xOffset;
    *y = m_squareHeight * row + m_origin + m_yOffset;
}

bool BoardGeometry::IsOutsideBoard(POINT point) {
    // Before the first layout all four sides are 0, so every point is outside.
    return point.x <= m_left || point.x >= m_right || point.y <= m_top || point.y >= m_bottom;
}

int BoardGeometry::PointToSquare(POINT point, char* rank, char* file) {
    // The width test prevents a division by zero while no layout has been computed.
    if (IsOutsideBoard(point) || m_squareWidth <= 0)
        return 0;
    // The 2-D layouts are square: the width divides both axes.
    const int row = (point.y - m_origin) / m_squareWidth;
    const int column = (point.x - m_origin) / m_squareWidth;
    *rank = char(m_flipped ? '1' + row : '8' - row);
    *file = char(m_flipped ? 'h' - column : 'a' + column);
    // The rectangle admits one pixel past the last square. With origin 26 and squares of 36, x =
    // 314 passes the edge test but gives column 288 / 36 = 8, which is file i, or the character
    // before a when flipped. This check turns it down.
    const char lower = char(std::tolower(static_cast<unsigned char>(*file)));
    return *rank >= '1' && *rank <= '8' && lower >= 'a' && lower <= 'h' ? 1 : 0;
}

// ---- Square markers ------------------------------------------------------------------------

void BoardGeometry::MarkSquare(char rank, char file) {
    AddMarker(rank, file);
}

void BoardGeometry::AddMarker(char rank, char file) {
    if (!m_pView || !m_pMarkers)
        return;
    const int number = DataFileNumber();
    char member[32];
    std::snprintf(member, sizeof member, "tile%d.bmp",
                  number == 21 || number == 29 || number == 37 ? number : 49);
    // The picture is loaded before an entry is looked for, so a failure takes no entry and needs
    // no clean-up in the table.
    auto* sprite = new CSprite;
    if (!sprite->Load(DataFolder(), "tiles.bag", member)) {
        // A marker without its picture would be a grey block over the board.
        win::DebugPrintf("marker %s cannot be loaded", member);
        delete sprite;
        return;
    }
    m_pView->GetOverlayList().Insert(sprite);
    // When the table is full, the search empties it and returns 0. The new sprite is in no entry
    // yet, so it survives that clearing.
    SquareMarker& marker = m_pMarkers[FindFreeMarkerSlot()];
    marker.sprite = sprite;
    marker.rank = rank;
    marker.file = file;
    int x = 0, y = 0;
    SquareToPoint(rank, file, &x, &y, sprite);
    // Takes the piece offset back out horizontally and applies the marker's own. In the smallest
    // layout, a8 gives x = 17 - 1 - 1 + 1 = 16 and y = 17 - 1 = 16, exactly the corner of the
    // square.
    sprite->SetPosition(x - m_xOffset + m_markerShift + 1, y - 1);
    sprite->SetZ(1000);
    m_pView->RefreshSprite(sprite);
}

// The entry must hold a sprite. The sprite leaves the overlay list before its area is repainted,
// so the repaint shows the board without it, and it is deleted last because its rectangle is still
// needed.
void BoardGeometry::FreeMarker(SquareMarker& marker) {
    CSprite* sprite = marker.sprite;
    marker.sprite = nullptr;
    if (m_pView) {
        m_pView->GetOverlayList().Remove(sprite);
        RECT rect;
        sprite->GetRect(&rect);
        m_pView->AddDirtyRect(rect);
        m_pView->FlushDirtyRects();
    }
    delete sprite;
}

void BoardGeometry::RemoveMarker(char rank, char file) {
    if (!m_pMarkers)
        return;
    for (int i = 0; i < kMarkerCount; ++i) {
        SquareMarker& marker = m_pMarkers[i];
        // A square that was marked twice has two entries, and one call removes only the first of
        // them.
        if (marker.sprite && marker.rank == rank && marker.file == file) {
            FreeMarker(marker);
            marker.rank = 'z';
            marker.file = '0';
            return;
        }
    }
}

void BoardGeometry::RemoveAllMarkers() {
    if (!m_pMarkers)
        return;
    for (int i = 0; i < kMarkerCount; ++i)
        if (m_pMarkers[i].sprite)
            FreeMarker(m_pMarkers[i]);
}

int BoardGeometry::FindFreeMarkerSlot() {
    for (int i = 0; i < kMarkerCount; ++i)
        if (!m_pMarkers[i].sprite)
            return i;
    AfxMessageBox(kTextTooManyMarkers);
    RemoveAllMarkers();
    return 0;
}

// ---- Piece offset tables -------------------------------------------------------------------

int BoardGeometry::LoadOffsetTables() {
    // The tables are allocated and zeroed before anything can fail, so they exist after every
    // call. The record's offsetTables field tells whether they were filled from a file.
    for (std::int32_t*& table : m_pOffsetTables) {
        delete[] table;
        table = new std::int32_t[kOffsetValues]();
    }
    if (!m_pConfig->offsetFile[0] || !IsSafeConfig(*m_pConfig)) {
        m_pConfig->offsetTables = 0;
        return 0;
    }
    char path[520];
    std::snprintf(path, sizeof path, "%s%s", m_setPath, m_pConfig->offsetFile);
    std::FILE* in = std::fopen(win::MapPath(path).c_str(), "r");
    if (!in) {
        win::DebugPrintf("offset file %s cannot be opened", path);
        m_pConfig->offsetTables = 0;
        return 0;
    }
    char line[256];
    int rows = 0;  // rows filled so far, over all tables
    while (std::fgets(line, sizeof line, in)) {
        // Only lines starting with a semicolon are skipped. An empty line counts as a row and
        // leaves its eight values at zero.
        if (line[0] == ';')
            continue;
        // Rows past the 48th are read but not stored, as there is no table to put them in.
        if (rows >= kOffsetTables * 8) {
            ++rows;
            continue;
        }
        // Rows run through the tables in order: row 19 is row 3 of table 2 and starts at value 24.
        std::int32_t* values = m_pOffsetTables[rows / 8] + (rows % 8) * 8;
        int column = 0;
        bool inNumber = false;
        // A sign or a digit starts a number and the digits after it are passed over, since atoi
        // has already taken them. Any other character separates, so "12-3" gives 12 and -3, and a
        // sign on its own gives 0.
        for (const char* p = line; *p; ++p) {
            const bool digit = std::isdigit(static_cast<unsigned char>(*p)) != 0;
            if (inNumber && digit)
                continue;
            inNumber = false;
            if (!digit && *p != '+' && *p != '-')
                continue;
            inNumber = true;
            // Raising the column to 9 makes the message appear once per line, however many further
            // numbers follow.
            if (column == 8) {
                AfxMessageBox(kTextOffsetLineTooLong);
                ++column;
            }
            if (column < 8)
                values[column++] = std::atoi(p);
        }
        ++rows;
    }
    std::fclose(in);
    m_pConfig->offsetTables = 1;
    return 1;
}
