// Sprites that show one cell of a grid of equal cells in their bitmap: the phased sprite (any
// grid; changing the cell reports a frame change, so only the sprite's rectangle is
// re-rendered), the push button (two cells, released above and pressed below, with a click
// clip) and the rotating board (7 tilt bands of 35 rotation frames).
//
// Cell height = bitmap height / rows, cell width = bitmap width / columns (integer division);
// cell (row, column) has its top-left corner at (column x cell width, row x cell height). Every
// rectangle of a phased sprite is the cell's, through GetWidth and GetHeight.
#pragma once

#include "media/sprite.h"

class COSBDlg;

class CPhasedSprite : public CSprite {
    DECLARE_SERIAL(CPhasedSprite)

  public:
    // CSprite's, as one cell the size of the whole bitmap, no owner dialog.
    CPhasedSprite();
    ~CPhasedSprite() override;

    // The cell's size.
    int GetWidth() const override { return m_cellWidth; }
    int GetHeight() const override { return m_cellHeight; }
    // (x, y, x + cell width, y + cell height).
    void GetRect(RECT* rect) const override;
    // The current cell, clipped to `clip` (null: the whole cell) and to the destination,
    // skipping the transparent index; 1 when anything was in range. RenderOpaque copies every
    // pixel.
    int Render(CDIB* destination, const RECT* clip) override;
    int RenderOpaque(CDIB* destination, const RECT* clip) override;
    // Strictly inside the cell and not transparent at that pixel of the current cell.
    BOOL HitTest(int x, int y) override;
    // Runs after every load in place of InitTransparency: Reset.
    void InitTransparency() override { Reset(); }

    // Transparent index from the top-left pixel; one cell, (0, 0), the whole bitmap. Callers
    // set rows and columns after each load.
    virtual void Reset();

    virtual int GetRows() const { return m_rows; }
    virtual int GetColumns() const { return m_columns; }
    virtual int GetRow() const { return m_row; }
    virtual int GetColumn() const { return m_column; }
    // 0 (nothing changed) when n < 1 or the cell would be less than a pixel; else the grid
    // takes n rows (columns), the current row (column) becomes 0. Reports nothing.
    virtual int SetRows(int n);
    virtual int SetColumns(int n);
    // 0 unless 0 <= row < rows and the row differs from the current one; else shows it and
    // reports a frame change with the sprite's rectangle.
    virtual int SetRow(int row);
    virtual int SetColumn(int column);

    // The dialog that FlushOwner flushes (not owned; null: none).
    void SetOwnerDialog(COSBDlg* dialog) { m_pOwner = dialog; }
    COSBDlg* GetOwnerDialog() const { return m_pOwner; }
    void FlushOwner();

  protected:
    int RenderCell(CDIB* destination, const RECT* clip, int transparent);
    void ReportFrameChange();

    int m_rows = 1;
    int m_columns = 1;
    int m_row = 0;
    int m_column = 0;
    int m_cellHeight = 200;
    int m_cellWidth = 200;
    COSBDlg* m_pOwner = nullptr;
};

// A push button: the upper cell released, the lower pressed. Pressing plays its press clip on
// channel 8; the release clip is kept but never played.
class CButtonSprite : public CPhasedSprite {
    DECLARE_SERIAL(CButtonSprite)

  public:
    static constexpr int kClickChannel = 8;

    CButtonSprite();
    // The default one followed by Setup, with "9000" for both clips unless given.
    CButtonSprite(int x, int y);
    CButtonSprite(int x, int y, LPCSTR pressClip, LPCSTR releaseClip);
    ~CButtonSprite() override;

    // Released, at (x, y), two rows of one column showing row 0; clip ids of at most 4
    // characters are kept (a longer one is cut to 4).
    void Setup(int x, int y, LPCSTR pressClip, LPCSTR releaseClip);
    void SetID(int id) { m_nID = id; }
    int GetID() const { return m_nID; }
    // Row 1, pressed, and the press clip on the click channel, once at full volume.
    void Press();
    // Row 0, released, silently.
    void Release();
    BOOL IsPressed() const { return !m_bUp; }
    LPCSTR GetPressClip() const { return m_pressClip; }
    LPCSTR GetReleaseClip() const { return m_releaseClip; }

  private:
    int m_nID = 0;
    int m_bUp = 1;
    char m_pressClip[5] = {};
    char m_releaseClip[5] = {};
};

// A board picture turned and tilted: row = band x 35 + rotation, the band of tilt t being
// 6 - t (the band for tilt 6 comes first in the bitmap).
class CRotBoardSprite : public CPhasedSprite {
    DECLARE_SERIAL(CRotBoardSprite)

  public:
    static constexpr int kRotations = 35;
    static constexpr int kTilts = 7;
    static constexpr int kMiddleRotation = 17;

    CRotBoardSprite();
    ~CRotBoardSprite() override;

    // `rows` rows of one column, then tilt 0.
    void Init(int rows);
    // Tilt t at the middle rotation.
    void SetTilt(int tilt);
    void SetOrientation(int rotation, int tilt);
    // One step each way, kept within 0..34 and 0..6.
    void RotateLeft();
    void RotateRight();
    void TiltDown();
    void TiltUp();
    int GetRotation() const { return m_rotation; }
    int GetTilt() const { return m_tilt; }

  private:
    void Apply();

    int m_rotation = kMiddleRotation;
    int m_tilt = 0;
};
