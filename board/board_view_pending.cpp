// Minimal stand-ins for what other parts of the board bring (moves and input, geometry, piece
// sprites, the capture log and the small dialogs), so the view links and shows a position
// until they arrive. This file goes when they do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "media/dib.h"
#include "platform/win/paths.h"

// ---- Moves, input and take-back -----------------------------------------------------------------

LRESULT CChessBdView::OnEngineMoveDone(WORD, const char*) {
    return 0;
}
void CChessBdView::OnGameOver(WORD) {}
void CChessBdView::PushCapturedRecord(WORD colour, int kind, char rank, char file) {
    // Once the stack holds kCapturedStackSize records, a further one is dropped without a sign, so
    // the count stays within the array.
    if (m_capturedCount < kCapturedStackSize)
        m_captured[m_capturedCount++] = CapturedPiece{colour, kind, rank, file};
}
void CChessBdView::CancelDrop() {}
LRESULT CChessBdView::OnAskPromotion() {
    return 'q';
}
LRESULT CChessBdView::OnTakeBack(int) {
    return 0;
}
LRESULT CChessBdView::OnReshowMove() {
    return 0;
}
int CChessBdView::PlayScriptMove(const char*) {
    return 0;
}
void CChessBdView::OnLButtonDown(UINT flags, POINT point) {
    CSpriteView::OnLButtonDown(flags, point);
}
void CChessBdView::OnMouseMove(UINT flags, POINT point) {
    CSpriteView::OnMouseMove(flags, point);
}
void CChessBdView::OnLButtonUp(UINT flags, POINT point) {
    CSpriteView::OnLButtonUp(flags, point);
}
void CChessBdView::OnRButtonDown(UINT flags, POINT point) {
    CSpriteView::OnRButtonDown(flags, point);
}
void CChessBdView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    CSpriteView::OnKeyDown(key, repeat, flags);
}

// ---- Capture log and dialogs --------------------------------------------------------------------

void ResetCaptureLog() {}
void PushCapture(int) {}
void PopCapture() {}
void RecountCapturesFromBoard(const Board&, int) {}
int CaptureLogCount() {
    return 0;
}
int CaptureLogEntry(int) {
    return 0;
}
CPromotionDlg::CPromotionDlg(CWnd*) {}
BOOL CCheckNoticeDlg::CreateModeless() {
    return FALSE;
}
void CCheckNoticeDlg::Close() {}
CProgressDlg::CProgressDlg(CWnd*) {}
BOOL CProgressDlg::CreateModeless() {
    // FALSE tells the caller that no window exists. BuildPieceSprites then deletes its dialog
    // object itself and builds the pieces without showing progress.
    return FALSE;
}
void CProgressDlg::Step() {}
void CProgressDlg::SetCaptionText(const char*) {}
void CProgressDlg::Close() {}

// ---- Geometry -----------------------------------------------------------------------------------

BoardGeometry::BoardGeometry() {
    // The braces zero the whole structure, so until ReadConfig fills it the file names are empty
    // strings and DataFileNumber gives 0.
    m_pConfig = new BoardConfig{};
}
// The geometry owns the marker array, the board bitmap and the configuration. The view is merely
// pointed to and is left alone.
BoardGeometry::~BoardGeometry() {
    RemoveAllMarkers();
    delete[] m_pMarkers;
    delete m_pBoardDib;
    delete m_pConfig;
}
void BoardGeometry::MarkSquare(char rank, char file) {
    AddMarker(rank, file);
}
void BoardGeometry::DrawBorder(CDC*) {}
// Must run before LoadConfig, Flip or Create, because loading the bitmap calls straight into
// m_pView.
void BoardGeometry::Init(CChessBdView* view, BOOL flipped) {
    m_markerShift = 0;
    m_pView = view;
    m_pMarkers = new SquareMarker[64];
    m_kind = 1;
    m_flipped = flipped;
}
// The layout is worked out after the bitmap has loaded. If loading fails, the square size, offsets
// and edges keep their former values.
int BoardGeometry::Create() {
    if (!LoadBoardBitmap())
        return 0;
    ComputeLayout();
    return 1;
}
void BoardGeometry::AddMarker(char, char) {}
void BoardGeometry::RemoveMarker(char, char) {}
void BoardGeometry::RemoveAllMarkers() {}
int BoardGeometry::FindFreeMarkerSlot() {
    return 0;
}
bool BoardGeometry::IsOutsideBoard(POINT p) {
    // The edges themselves count as outside. With origin 16 and squares of 20, left is 15 and
    // right is 177, so x from 16 to 176 is inside.
    return p.x <= m_left || p.x >= m_right || p.y <= m_top || p.y >= m_bottom;
}
int BoardGeometry::PointToSquare(POINT p, char* rank, char* file) {
    // The width is zero until a layout has been found, and the test keeps the divisions below from
    // dividing by it.
    if (IsOutsideBoard(p) || !m_squareWidth)
        return 0;
    int row = (p.y - m_origin) / m_squareWidth, col = (p.x - m_origin) / m_squareWidth;
    *rank = char(m_flipped ? '1' + row : '8' - row);
    *file = char(m_flipped ? 'h' - col : 'a' + col);
    // The strip inside the edges is one pixel wider than eight squares. With origin 16 and squares
    // of 20, x = 176 gives column 8, hence file 'i' unflipped, and is refused here. The outputs
    // have been written even when 0 is returned.
    return *rank >= '1' && *rank <= '8' && *file >= 'a' && *file <= 'h';
}
// Gives the sprite's corner, offsets included. With size 48, origin 38 and offsets 3, e2 has
// column 4 and row 6, so it lands at 233, 329. Flipped, it has column 3 and row 1 and lands at
// 185, 89.
void BoardGeometry::SquareToPoint(char rank, char file, int* x, int* y, CSprite*) {
    int col = file - 'a', row = '8' - rank;
    if (m_flipped) {
        col = 'h' - file;
        row = rank - '1';
    }
    *x = m_squareWidth * col + m_origin + m_xOffset;
    *y = m_squareHeight * row + m_origin + m_yOffset;
}
void BoardGeometry::CreateBoardRegion() {}
// The file is a raw image of BoardConfig, read in binary mode so that no byte is translated. The
// result is 1 only when the full structure was read, so a change to its layout makes existing
// files unusable.
int BoardGeometry::ReadConfig(const char* name) {
    std::string path = TheApp().m_paths.installFolder + name;
    std::FILE* f = std::fopen(win::MapPath(path).c_str(), "rb");
    if (!f)
        return 0;
    size_t n = std::fread(m_pConfig, 1, sizeof(BoardConfig), f);
    std::fclose(f);
    return n == sizeof(BoardConfig);
}
void BoardGeometry::WriteConfig(const char*) {}
// The order matters: the set path is built from the configuration just read, and the bitmap name
// must carry the right digit before Create loads it.
void BoardGeometry::LoadConfig(const char* name) {
    ReadConfig(name);
    SetSetPath();
    char* bmp = m_pConfig->boardBitmap;
    // A name such as "boardsC1.bmp" has 12 characters with the C at index 6. The digit after it
    // selects the picture for the orientation; other names serve both ways round.
    if (std::strlen(bmp) == 12 && (bmp[6] == 'C' || bmp[6] == 'c'))
        bmp[7] = m_flipped ? '2' : '1';
    Create();
}
void BoardGeometry::SetSetPath() {
    // A path too long for m_setPath is cut, but still ends in a zero.
    std::snprintf(m_setPath, sizeof m_setPath, "%s%s", TheApp().m_paths.dataFolder.c_str(),
                  m_pConfig->setFolder);
}
BOOL BoardGeometry::Flip() {
    char* bmp = m_pConfig->boardBitmap;
    BOOL changed = FALSE;
    if (std::strlen(bmp) == 12 && (bmp[6] == 'C' || bmp[6] == 'c')) {
        // m_flipped still holds the old orientation here, so the digits are the reverse of those
        // in LoadConfig: a board that is flipped now gets '1', the unflipped picture.
        bmp[7] = m_flipped ? '1' : '2';
        Create();
        changed = TRUE;
    }
    m_flipped = !m_flipped;
    // TRUE means that the name had the two-picture form and Create was called. The orientation
    // changes in either case.
    return changed;
}
int BoardGeometry::LoadOffsetTables() {
    return 0;
}
int BoardGeometry::LoadBoardBitmap() {
    auto* dib = new CDIB;
    // The new bitmap is loaded into its own object first, so a failed load leaves the current
    // board in place.
    if (!dib->Load(m_setPath, m_pConfig->archive, m_pConfig->boardBitmap)) {
        delete dib;
        return 0;
    }
    delete m_pBoardDib;
    m_pBoardDib = dib;
    if (!m_pView->CreateBackBuffer(dib)) {
        delete m_pBoardDib;
        // The pointer is cleared because the destructor and the next load both delete it.
        m_pBoardDib = nullptr;
        return 0;
    }
    m_pView->UseViewPalette(dib);
    m_pView->FitFrameToBoard();
    m_pView->RenderRect(nullptr);
    m_pView->BlitRect(nullptr);
    return 1;
}
void BoardGeometry::ComputeLayout() {
    struct Row {
        int number, size, x, y, origin, shift;
    };
    // Rows are found by the configuration's data file number. Number 37, for example, gives
    // squares of 36 pixels, offsets of 3 and an origin of 26.
    static const Row rows[] = {{21, 20, 1, 1, 16, -1},
                               {29, 28, -1, -2, 26, -3},
                               {37, 36, 3, 3, 26, 1},
                               {49, 48, 3, 3, 38, 1}};
    const int n = DataFileNumber();
    for (const Row& r : rows) {
        if (r.number != n)
            continue;
        m_squareWidth = m_squareHeight = short(r.size);
        m_xOffset = short(r.x);
        m_yOffset = short(r.y);
        m_origin = short(r.origin);
        m_markerShift = r.shift;
    }
    // The edges lie one pixel beyond the squares because IsOutsideBoard treats an edge as outside.
    // For number 37 they are 25 and 8 * 36 + 26 + 1 = 315.
    m_left = m_top = short(m_origin - 1);
    m_right = short(8 * m_squareWidth + m_origin + 1);
    m_bottom = short(8 * m_squareHeight + m_origin + 1);
}
int BoardGeometry::DataFileNumber() const {
    // Text with no leading digits gives 0, which matches no row in ComputeLayout.
    return std::atoi(m_pConfig->dataFile);
}

// ---- Piece sprites ------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CChessPiece, CSprite, 0)

CChessPiece::CChessPiece() = default;
CChessPiece::CChessPiece(BoardGeometry* geometry) : m_pGeometry(geometry) {}
CChessPiece::CChessPiece(WORD colour, WORD kind) {
    SetPiece(colour, kind, FALSE);
}
CChessPiece::~CChessPiece() = default;

// Colour, kind and raised state are stored first because LoadImage picks the picture from them. If
// that fails, a substitute picture is loaded and the result is false, with no placing or refresh.
bool CChessPiece::SetPiece(WORD colour, WORD kind, BOOL raised) {
    m_kind = kind;
    m_colour = colour;
    m_raised = raised;
    if (!LoadImage()) {
        CSprite::Load(TheApp().m_paths.dataFolder.c_str(), "gfx.bag", "null.bmp");
        return false;
    }
    // Rank '0' or file 'z' means that no square has been given, so there is nowhere to place the
    // piece.
    if (m_onBoard && m_rank != '0' && m_file != 'z')
        PlaceOnSquare(m_rank, m_file);
    if (m_pView)
        m_pView->RefreshSprite(this);
    return true;
}
bool CChessPiece::Setup(WORD colour, WORD kind, char rank, char file, BOOL onBoard, BOOL raised) {
    // The square and the board flag must be set before SetPiece, which uses them to place the
    // sprite.
    m_rank = rank;
    m_file = file;
    m_onBoard = onBoard;
    return SetPiece(colour, kind, raised);
}
bool CChessPiece::LoadImage() {
    if (!m_pGeometry || m_kind > 5 || m_colour > 1)
        return false;
    // Translates a kind into its place in the configuration's name lists, which use another order:
    // kind 2 takes name 3 and kind 5 takes name 2.
    static const int index[6] = {0, 1, 3, 5, 4, 2};
    const BoardConfig* c = m_pGeometry->GetConfig();
    const char* name = m_colour == 0 ? (m_raised ? c->whiteRaised : c->whiteNormal)[index[m_kind]]
                                     : (m_raised ? c->blackRaised : c->blackNormal)[index[m_kind]];
    return CSprite::Load(m_pGeometry->GetSetPath(), c->archive, name) != 0;
}
void CChessPiece::PlaceOnSquare(char rank, char file) {
    m_rank = rank;
    m_file = file;
    UpdatePosition();
    UpdateDepth(rank, file);
    if (m_pView)
        m_pView->FlushDirtyRects();
}
void CChessPiece::UpdatePosition() {
    if (m_pGeometry)
        m_pGeometry->SquareToPoint(m_rank, m_file, &m_homeX, &m_homeY, this);
    SetPosition(m_homeX, m_homeY);
}
void CChessPiece::UpdateDepth(char rank, char) {
    // Ranks lie ten apart in depth, and flipping reverses them, so the rank at the bottom of the
    // screen has the smallest value either way: 10 for rank 1, or 0 for rank 8 when flipped.
    if (m_pGeometry)
        SetZ(m_pGeometry->IsFlipped() ? ('8' - rank) * 10 : (rank - '0') * 10);
}
void CChessPiece::PutOnBoard() {
    // TakeOffBoard leaves the home position alone, so a piece returns to the square it was last
    // placed on.
    SetPosition(m_homeX, m_homeY);
    m_onBoard = TRUE;
    if (m_pView)
        m_pView->FlushDirtyRects();
}
void CChessPiece::TakeOffBoard() {
    SetPosition(kOffBoardPosition, kOffBoardPosition);
    m_onBoard = FALSE;
}
void CChessPiece::ShowRaised() {
    m_raised = TRUE;
    if (!LoadImage()) {
        // Without a raised picture the piece drops back to its normal one, which also clears
        // m_raised.
        ShowNormal();
        return;
    }
    if (m_pView) {
        m_pView->RefreshSprite(this);
        m_pView->FlushDirtyRects();
    }
}
void CChessPiece::ShowNormal() {
    m_raised = FALSE;
    LoadImage();
    if (m_pView) {
        m_pView->RefreshSprite(this);
        m_pView->FlushDirtyRects();
    }
}
void CChessPiece::SlideFromTo(char, char, char toRank, char toFile) {
    PlaceOnSquare(toRank, toFile);
}
void CChessPiece::SlideFromPoint(int, int, char toRank, char toFile) {
    PlaceOnSquare(toRank, toFile);
}
void CChessPiece::SlideMove(const char* text) {
    // The text must hold at least four characters, each square with its rank before its file, as
    // in "2e4e".
    SlideFromTo(text[0], text[1], text[2], text[3]);
}
void CChessPiece::SlideAlongLine(int, int, int x1, int y1) {
    SetPosition(x1, y1);
}
