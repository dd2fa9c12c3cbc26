// BoardGeometry: the board view's model of its board picture. It loads the board bitmap of the
// current BoardConfig as the view's background, knows where the 64 squares lie, converts between
// squares and pixels (also flipped), tells whether a point is on the board and puts marker
// sprites on squares. Squares are passed as a rank character ('1'..'8') and a file character
// ('a'..'h'). The virtual operations are the interface every geometry offers the view; the
// perspective and flying geometry overrides all of them.
#pragma once

#include <cstdint>

#include "board/board_config.h"
#include "platform/gdi/gdi_types.h"
#include "platform/win/types.h"

class CChessBdView;
class CDC;
class CDIB;
class CSprite;

struct SquareMarker {
    CSprite* sprite = nullptr;  // null: a free entry
    char rank = 'z';
    char file = '0';
};

class BoardGeometry {
  public:
    BoardGeometry();

    virtual void MarkSquare(char rank, char file);
    virtual void DrawBorder(CDC* dc);
    virtual void Init(CChessBdView* view, BOOL flipped);
    virtual ~BoardGeometry();
    // Loads the board bitmap (the view's background) and lays out the squares; 1, or 0 when
    // the bitmap or the view's back buffer could not be made.
    virtual int Create();
    virtual void AddMarker(char rank, char file);
    virtual void RemoveMarker(char rank, char file);
    virtual void RemoveAllMarkers();
    virtual int FindFreeMarkerSlot();
    // Points on the board rectangle's edges are outside.
    virtual bool IsOutsideBoard(POINT point);
    // 1 and the square under the point, else 0.
    virtual int PointToSquare(POINT point, char* rank, char* file);
    // Where a piece sprite stands on the square; the sprite matters only in 3-D.
    virtual void SquareToPoint(char rank, char file, int* x, int* y, CSprite* sprite);
    virtual void CreateBoardRegion();

    // Reads the record from the install folder ("%s%s"); a missing file keeps the old record.
    int ReadConfig(const char* name);
    void WriteConfig(const char* name);
    // ReadConfig, the set path, the bitmap variant for the flip state, then Create; Create's
    // result.
    int LoadConfig(const char* name);
    void SetSetPath();
    // Toggles the side seen from; true when the board bitmap was switched.
    BOOL Flip();
    int LoadOffsetTables();

    BOOL IsFlipped() const { return m_flipped; }
    BYTE GetKind() const { return m_kind; }  // 1 two-dimensional, 2 three-dimensional
    CDIB* GetBoardDib() const { return m_pBoardDib; }
    CChessBdView* GetView() const { return m_pView; }
    const char* GetSetPath() const { return m_setPath; }
    short GetSquareWidth() const { return m_squareWidth; }
    short GetSquareHeight() const { return m_squareHeight; }
    short GetXOffset() const { return m_xOffset; }
    short GetYOffset() const { return m_yOffset; }
    short GetOrigin() const { return m_origin; }
    RECT GetBoardRect() const { return {m_left, m_top, m_right, m_bottom}; }
    HRGN GetBoardRegion() const { return m_hBoardRegion; }
    const SquareMarker* GetMarkers() const { return m_pMarkers; }

    // The configuration record and its fields.
    BoardConfig* GetConfig() { return m_pConfig; }
    const BoardConfig* GetConfig() const { return m_pConfig; }
    std::uint32_t GetTileSet() const { return m_pConfig->tileSet; }
    std::uint32_t GetDepthMode() const { return m_pConfig->depthMode; }
    std::uint32_t GetCopiedFiles() const { return m_pConfig->copiedFiles; }
    std::uint32_t GetOffsetTablesFlag() const { return m_pConfig->offsetTables; }
    const char* GetArchive() const { return m_pConfig->archive; }
    const char* GetDataFile() const { return m_pConfig->dataFile; }
    const char* GetBoardBitmap() const { return m_pConfig->boardBitmap; }
    const char* GetOffsetFile() const { return m_pConfig->offsetFile; }
    const char* GetWhiteNormal(int i) const { return m_pConfig->whiteNormal[i]; }
    const char* GetWhiteRaised(int i) const { return m_pConfig->whiteRaised[i]; }
    const char* GetBlackNormal(int i) const { return m_pConfig->blackNormal[i]; }
    const char* GetBlackRaised(int i) const { return m_pConfig->blackRaised[i]; }
    void SetBoardBitmap(const char* name);
    void SetTileSet(std::uint32_t value) { m_pConfig->tileSet = value; }
    void SetDepthMode(std::uint32_t value) { m_pConfig->depthMode = value; }
    void SetCopiedFiles(std::uint32_t value) { m_pConfig->copiedFiles = value; }
    void SetSetFolder(const char* folder);
    void SetArchive(const char* name);
    void SetDataFile(const char* name);
    void SetPieceName(int table, int index, const char* name);  // table 0..3 as stored

  protected:
    int LoadBoardBitmap();
    void ComputeLayout();
    // The leading number of the data file name (21, 29, 37 or 49 for the 2-D sizes).
    int DataFileNumber() const;
    void FreeMarker(SquareMarker& marker);

    CDIB* m_pBoardDib = nullptr;
    CChessBdView* m_pView = nullptr;
    short m_origin = 0;
    short m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    HRGN m_hBoardRegion = nullptr;
    std::int32_t* m_pOffsetTables[6] = {};
    char m_setPath[260] = {};
    BoardConfig* m_pConfig = nullptr;
    BOOL m_flipped = FALSE;
    BYTE m_kind = 0;
    short m_squareWidth = 0, m_squareHeight = 0;
    short m_xOffset = 0, m_yOffset = 0;
    SquareMarker* m_pMarkers = nullptr;
    int m_markerShift = 0;
};
