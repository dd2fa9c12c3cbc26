// CChessPiece: the sprite of one chess piece on the board view. It knows its colour and kind,
// its square, whether it is on the board and whether it shows its raised (picked-up) picture;
// it loads its picture from the current piece set, stands on squares through the geometry and
// slides along straight lines one pixel per step.
#pragma once

#include "media/sprite.h"

class BoardGeometry;
class CChessBdView;

// Where a sprite off the board is kept.
constexpr int kOffBoardPosition = 4000;

class CChessPiece : public CSprite {
    DECLARE_SERIAL(CChessPiece)

  public:
    CChessPiece();
    explicit CChessPiece(BoardGeometry* geometry);
    CChessPiece(WORD colour, WORD kind);
    ~CChessPiece() override;

    void SetView(CChessBdView* view) { m_pView = view; }
    void SetGeometry(BoardGeometry* geometry) { m_pGeometry = geometry; }
    void SetRank(char rank) { m_rank = rank; }
    void SetFile(char file) { m_file = file; }
    void SetOnBoard(BOOL on) { m_onBoard = on; }

    // Loads the picture of (colour, kind, raised); a missing picture shows "null.bmp" from
    // "gfx.bag" and gives false.
    bool SetPiece(WORD colour, WORD kind, BOOL raised);
    bool Setup(WORD colour, WORD kind, char rank, char file, BOOL onBoard, BOOL raised);
    bool LoadImage();

    WORD GetKind() const { return m_kind; }
    WORD GetColour() const { return m_colour; }
    bool IsWhite() const { return m_colour == 0; }
    bool IsBlack() const { return m_colour == 1; }
    char GetRank() const { return m_rank; }
    char GetFile() const { return m_file; }
    BOOL IsOnBoard() const { return m_onBoard; }
    BOOL IsRaised() const { return m_raised; }
    void SetMatched(BOOL matched) { m_matched = matched; }
    BOOL IsMatched() const { return m_matched; }
    int GetHomeX() const { return m_homeX; }
    int GetHomeY() const { return m_homeY; }

    void PlaceOnSquare(char rank, char file);
    void UpdatePosition();
    void UpdateDepth(char rank, char file);
    void PutOnBoard();
    void TakeOffBoard();
    void ShowRaised();
    void ShowNormal();

    void SlideFromTo(char fromRank, char fromFile, char toRank, char toFile);
    void SlideFromPoint(int x, int y, char toRank, char toFile);
    // Four characters in the order rank, file, rank, file.
    void SlideMove(const char* text);
    void SlideAlongLine(int x0, int y0, int x1, int y1);

  private:
    BOOL m_matched = FALSE;
    WORD m_kind = 0xFFFF;
    WORD m_colour = 0xFFFF;
    BOOL m_raised = FALSE;
    char m_rank = '0';
    char m_file = 'z';
    BOOL m_onBoard = FALSE;
    int m_homeX = 640;
    int m_homeY = 480;
    BoardGeometry* m_pGeometry = nullptr;
    CChessBdView* m_pView = nullptr;
};
