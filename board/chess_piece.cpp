/*
 * Gives a piece sprite its picture, its pixel position and its drawing depth, and moves it over
 * the board. Colour, kind and the raised flag select a picture through the geometry's
 * configuration, while rank and file become a point and a depth through the same geometry, so a
 * geometry has to be attached first. Both square-to-square and point-to-square slides run through
 * one line walker and finish in PlaceOnSquare, which brings square, home point and depth back into
 * agreement. An attached view is told to repaint as these change.
 */
#include "board/chess_piece.h"

#include <cstdlib>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "core/chess_app.h"

IMPLEMENT_SERIAL(CChessPiece, CSprite, 0)

namespace {

constexpr int kSlideChannel = 1;
constexpr int kLandingChannel = 2;

// PieceKind (pawn, rook, bishop, queen, king, knight) to the record's order "prnbkq".
constexpr int kNameIndex[6] = {0, 1, 3, 5, 4, 2};

}  // namespace

CChessPiece::CChessPiece() = default;

CChessPiece::CChessPiece(BoardGeometry* geometry) : m_pGeometry(geometry) {}

CChessPiece::CChessPiece(WORD colour, WORD kind) {
    SetPiece(colour, kind, FALSE);
}

CChessPiece::~CChessPiece() = default;

bool CChessPiece::SetPiece(WORD colour, WORD kind, BOOL raised) {
    // Stored before loading because LoadImage reads these fields; they keep the new values even
    // when the picture fails to load.
    m_kind = kind;
    m_colour = colour;
    m_raised = raised;
    if (!LoadImage()) {
        Load(TheApp().m_dataFolder, "gfx.bag", "null.bmp");
        return false;
    }
    // Rank '0' and file 'z' are the values of a piece that was never given a square, so such a
    // piece is not placed.
    if (m_onBoard && m_rank != '0' && m_file != 'z')
        PlaceOnSquare(m_rank, m_file);
    if (m_pView)
        m_pView->RefreshSprite(this);
    return true;
}

bool CChessPiece::Setup(WORD colour, WORD kind, char rank, char file, BOOL onBoard, BOOL raised) {
    // The square and the flag go in first, since SetPiece places the piece by them.
    m_rank = rank;
    m_file = file;
    m_onBoard = onBoard;
    return SetPiece(colour, kind, raised);
}

bool CChessPiece::LoadImage() {
    // Colour and kind start at 0xFFFF, so a piece not yet set up fails these range checks before
    // the name tables are indexed.
    if (!m_pGeometry || m_kind > 5 || m_colour > 1)
        return false;
    const BoardConfig* config = m_pGeometry->GetConfig();
    if (!IsSafeConfig(*config))
        return false;
    // A knight is kind 5 and kNameIndex[5] is 2, the 'n' of "prnbkq".
    const int index = kNameIndex[m_kind];
    const char* name = m_colour == 0
                           ? (m_raised ? config->whiteRaised[index] : config->whiteNormal[index])
                           : (m_raised ? config->blackRaised[index] : config->blackNormal[index]);
    return Load(m_pGeometry->GetSetPath(), config->archive, name) != 0;
}

// ---- Standing on squares -------------------------------------------------------------------

void CChessPiece::PlaceOnSquare(char rank, char file) {
    m_rank = rank;
    m_file = file;
    UpdatePosition();
    UpdateDepth(rank, file);
    if (m_pView)
        m_pView->FlushDirtyRects();
}

void CChessPiece::UpdatePosition() {
    if (!m_pGeometry)
        return;
    // The home point outlasts TakeOffBoard, which is how PutOnBoard can return the sprite without
    // asking the geometry.
    m_pGeometry->SquareToPoint(m_rank, m_file, &m_homeX, &m_homeY, this);
    SetPosition(m_homeX, m_homeY);
}

void CChessPiece::UpdateDepth(char rank, char file) {
    if (!m_pGeometry)
        return;
    const BOOL flipped = m_pGeometry->IsFlipped();
    int column = file - 'a';
    // Mirrors the column for a turned board: file 'c' is 2, or 5 when flipped, giving -50 in mode
    // 1 and 50 in mode 2.
    if (flipped)
        column = 7 - column;
    switch (m_pGeometry->GetDepthMode()) {
        case 0:
            // On a perspective board the nearer rank is drawn later, over the ones behind it;
            // the flat board keeps the far rank on top.
            if (m_pGeometry->GetKind() == 2)
                SetZ(flipped ? (rank - '0') * 10 : ('8' - rank) * 10);
            else
                SetZ(flipped ? ('8' - rank) * 10 : (rank - '0') * 10);
            break;
        case 1:
            SetZ(-column * 10);
            break;
        case 2:
            SetZ(column * 10);
            break;
        default:
            break;
    }
}

void CChessPiece::PutOnBoard() {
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
    // A set without a raised picture falls back to the normal one, which also resets the raised
    // flag.
    if (!LoadImage()) {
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

// ---- Slides --------------------------------------------------------------------------------

void CChessPiece::SlideFromTo(char fromRank, char fromFile, char toRank, char toFile) {
    if (!m_pGeometry)
        return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_pGeometry->SquareToPoint(fromRank, fromFile, &x0, &y0, this);
    m_pGeometry->SquareToPoint(toRank, toFile, &x1, &y1, this);
    SlideAlongLine(x0, y0, x1, y1);
    // The line walk stops one step short of its end, or takes no step with animation off, so this
    // call is what puts the piece on the target point.
    PlaceOnSquare(toRank, toFile);
}

void CChessPiece::SlideFromPoint(int x, int y, char toRank, char toFile) {
    if (!m_pGeometry)
        return;
    int x1 = 0, y1 = 0;
    m_pGeometry->SquareToPoint(toRank, toFile, &x1, &y1, this);
    SlideAlongLine(x, y, x1, y1);
    PlaceOnSquare(toRank, toFile);
}

void CChessPiece::SlideMove(const char* text) {
    // Tested from left to right, so a short text is not read past its terminator.
    if (!text || !text[0] || !text[1] || !text[2] || !text[3])
        return;
    SlideFromTo(text[0], text[1], text[2], text[3]);
}

void CChessPiece::SlideAlongLine(int x0, int y0, int x1, int y1) {
    CChessApp& app = TheApp();
    if (!app.m_settings[core::kSetAnimateMoves]) {
        x0 = x1;
        y0 = y1;
    }
    app.PlayChannel(kSlideChannel, 0, 0, TRUE);

    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool perspective = m_pGeometry && m_pGeometry->GetKind() == 2;
    int x = x0, y = y0, error = 0;
    auto step = [&] {
        SetPosition(x, y);
        if (perspective) {
            char rank = 0, file = 0;
            // Depth follows the square under the sprite's lower edge, so the piece passes behind
            // or in front of others on its way. Off the squares it keeps its last depth.
            if (m_pGeometry->PointToSquare(POINT{x, y + GetHeight()}, &rank, &file))
                UpdateDepth(rank, file);
        }
        if (m_pView)
            m_pView->FlushDirtyRects();
    };
    // Steps one pixel along the longer axis and lets the error decide when the shorter one
    // follows. From (0,0) to (4,2) it shows (0,0), (1,0), (2,1) and (3,1), and leaves the loop at
    // (4,2) without showing it. Equal lengths take the second branch and move both axes at every
    // step.
    if (ady < adx) {
        while (x != x1) {
            step();
            x += sx;
            error += 2 * ady;
            if (error > adx) {
                y += sy;
                error -= 2 * adx;
            }
        }
    } else {
        while (y != y1) {
            step();
            y += sy;
            error += 2 * adx;
            if (error > ady) {
                x += sx;
                error -= 2 * ady;
            }
        }
    }

    app.StopChannel(kSlideChannel);
    app.PlayChannel(kLandingChannel, 0, 0, TRUE);
}
