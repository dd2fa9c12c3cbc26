// Temporary stand-ins for the piece sprites, the geometry, the view's piece lookups, the capture
// log and the board's dialogs, until their own files land; dropped then.
#include <array>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"

// Pieces keep their colour, kind and square and move over a plain grid, with no pictures loaded.
// Placing one asks the geometry for the square's corner and stores it as the home position, to
// which PutOnBoard returns after TakeOffBoard. The view finds pieces by walking its sprite list
// and testing these stored squares, so a piece's rank, file and board flag must agree with what is
// shown. The capture log is a small stack in file-level variables, shared by the free functions.
IMPLEMENT_SERIAL(CChessPiece, CSprite, 1)

namespace {
// Side of a square in pixels; eight of them make a board of 320 by 320 with no border.
constexpr int kSquare = 40;
// Only the first g_logCount entries count; whatever lies beyond them is left over.
std::array<int, 32> g_log{};
int g_logCount = 0;
}  // namespace

CChessPiece::CChessPiece() = default;
CChessPiece::CChessPiece(BoardGeometry* geometry) : m_pGeometry(geometry) {}
CChessPiece::CChessPiece(WORD colour, WORD kind) {
    SetPiece(colour, kind, FALSE);
}
CChessPiece::~CChessPiece() = default;
bool CChessPiece::SetPiece(WORD colour, WORD kind, BOOL raised) {
    m_colour = colour;
    m_kind = kind;
    m_raised = raised;
    // Rank '0' or file 'z' stands for no square, and such a piece is not moved.
    if (m_onBoard && m_rank != '0' && m_file != 'z')
        PlaceOnSquare(m_rank, m_file);
    return true;
}
bool CChessPiece::Setup(WORD colour, WORD kind, char rank, char file, BOOL onBoard, BOOL raised) {
    m_rank = rank;
    m_file = file;
    // Must precede SetPiece, which places the sprite only if the piece is on the board.
    m_onBoard = onBoard;
    return SetPiece(colour, kind, raised);
}
bool CChessPiece::LoadImage() {
    return true;
}
void CChessPiece::PlaceOnSquare(char rank, char file) {
    m_rank = rank;
    m_file = file;
    UpdatePosition();
}
void CChessPiece::UpdatePosition() {
    // Without a geometry the piece goes to 0, 0, and that becomes its home position too.
    int x = 0, y = 0;
    if (m_pGeometry)
        m_pGeometry->SquareToPoint(m_rank, m_file, &x, &y, this);
    m_homeX = x;
    m_homeY = y;
    SetPosition(x, y);
}
void CChessPiece::UpdateDepth(char rank, char) {
    SetZ((rank - '0') * 10);
}
void CChessPiece::PutOnBoard() {
    m_onBoard = TRUE;
    SetPosition(m_homeX, m_homeY);
}
void CChessPiece::TakeOffBoard() {
    m_onBoard = FALSE;
    // The home position, rank and file stay as they were, so PutOnBoard can bring the piece back.
    SetPosition(kOffBoardPosition, kOffBoardPosition);
}
void CChessPiece::ShowRaised() {
    m_raised = TRUE;
}
void CChessPiece::ShowNormal() {
    m_raised = FALSE;
}
void CChessPiece::SlideFromTo(char, char, char toRank, char toFile) {
    PlaceOnSquare(toRank, toFile);
}
void CChessPiece::SlideFromPoint(int, int, char toRank, char toFile) {
    PlaceOnSquare(toRank, toFile);
}
void CChessPiece::SlideMove(const char* text) {
    // Each square is written rank first, so "2e4e" moves from e2 to e4; the text needs four
    // characters.
    SlideFromTo(text[0], text[1], text[2], text[3]);
}
void CChessPiece::SlideAlongLine(int, int, int x1, int y1) {
    SetPosition(x1, y1);
}

BoardGeometry::BoardGeometry() = default;
BoardGeometry::~BoardGeometry() = default;
void BoardGeometry::MarkSquare(char, char) {}
void BoardGeometry::DrawBorder(CDC*) {}
void BoardGeometry::Init(CChessBdView* view, BOOL flipped) {
    m_pView = view;
    m_flipped = flipped;
    m_kind = 1;
    m_left = m_top = 0;
    m_right = m_bottom = 8 * kSquare;
}
int BoardGeometry::Create() {
    return 1;
}
void BoardGeometry::AddMarker(char, char) {}
void BoardGeometry::RemoveMarker(char, char) {}
void BoardGeometry::RemoveAllMarkers() {}
int BoardGeometry::FindFreeMarkerSlot() {
    return -1;
}
bool BoardGeometry::IsOutsideBoard(POINT p) {
    // The edge lines are outside, which leaves 1 to 319 in each direction. The divisions in
    // PointToSquare therefore give 0 to 7 and need no further check.
    return p.x <= m_left || p.y <= m_top || p.x >= m_right || p.y >= m_bottom;
}
int BoardGeometry::PointToSquare(POINT p, char* rank, char* file) {
    if (IsOutsideBoard(p))
        return 0;
    // The point 50, 290 has column 1 and row 7, which is b1. Flipped, these become 6 and 0, which
    // is g8.
    int col = p.x / kSquare, row = p.y / kSquare;
    if (m_flipped) {
        col = 7 - col;
        row = 7 - row;
    }
    *file = char('a' + col);
    *rank = char('8' - row);
    return 1;
}
void BoardGeometry::SquareToPoint(char rank, char file, int* x, int* y, CSprite*) {
    // Gives the top left corner of the square: e2 is column 4, row 6, so 160, 240, or 120, 40 when
    // flipped.
    int col = file - 'a', row = '8' - rank;
    if (m_flipped) {
        col = 7 - col;
        row = 7 - row;
    }
    *x = col * kSquare;
    *y = row * kSquare;
}
void BoardGeometry::CreateBoardRegion() {}

CChessPiece* CChessBdView::FindPieceOn(char rank, char file) {
    for (POSITION pos = m_pieceList.GetHeadPosition(); pos;) {
        // GetNextSprite also moves pos on, which is why the loop has no step of its own. Sprites
        // of another class come out of the cast as null and are passed over.
        auto* piece = dynamic_cast<CChessPiece*>(m_pieceList.GetNextSprite(pos));
        // The piece being dragged is left out, so its square reads as empty unless another piece
        // stands there.
        if (piece && piece != m_pDragged && piece->IsOnBoard() && piece->GetRank() == rank &&
            piece->GetFile() == file)
            return piece;
    }
    return nullptr;
}
CChessPiece* CChessBdView::FindSparePiece() {
    for (POSITION pos = m_pieceList.GetHeadPosition(); pos;) {
        auto* piece = dynamic_cast<CChessPiece*>(m_pieceList.GetNextSprite(pos));
        // A spare is a piece off the board; its old colour and kind do not matter here.
        if (piece && piece != m_pDragged && !piece->IsOnBoard())
            return piece;
    }
    return nullptr;
}

void ResetCaptureLog() {
    g_logCount = 0;
}
void PushCapture(int code) {
    // When all 32 places are taken, a further code is dropped.
    if (g_logCount < int(g_log.size()))
        g_log[size_t(g_logCount++)] = code;
}
void PopCapture() {
    if (g_logCount > 0)
        --g_logCount;
}
void RecountCapturesFromBoard(const Board&, int) {}
int CaptureLogCount() {
    return g_logCount;
}
int CaptureLogEntry(int i) {
    // An index outside the logged entries gives 0 instead of a leftover code.
    return i >= 0 && i < g_logCount ? g_log[size_t(i)] : 0;
}

CPromotionDlg::CPromotionDlg(CWnd* parent) : CDialog(191, parent) {}
CCheckNoticeDlg::CCheckNoticeDlg(CWnd* parent) : CDialog(359, parent) {}
BOOL CCheckNoticeDlg::CreateModeless() {
    return FALSE;
}
void CCheckNoticeDlg::Close() {}

void CChessBdView::OnShowRecordPosition(BOOL, MoveRecord* node) {
    m_pShownNode = node;
}
