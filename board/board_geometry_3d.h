// BoardGeometry3D: the geometry of perspective and flying boards. It works from point lists the
// set's files give in screen pixels: a 9 x 9 grid of square corners, one point per square where
// a piece's base stands, the four board corners and one marker position per square. Squares
// are polygon regions for hit tests; pieces stand with their bottom centre on the square's
// point, moved by the set's per-piece offset tables; markers are per-square pictures of the
// set's tile set.
//
// Square index = row x 8 + column, row 0 the picture's top row (rank 8 unflipped), column 0 its
// left column. The board picture is the same from either side: flipping relabels the squares.
#pragma once

#include "board/board_geometry.h"

class BoardGeometry3D : public BoardGeometry {
  public:
    static constexpr int kGridPoints = 81;
    static constexpr int kSquares = 64;
    // The set geometry file: two skipped lines, anchor A, anchor B, the four board corners, the
    // grid, the square points.
    static constexpr int kGeometryLines = 2 + 2 + 4 + kGridPoints + kSquares;

    BoardGeometry3D();

    void MarkSquare(char rank, char file) override;
    void DrawBorder(CDC* dc) override;
    void Init(CChessBdView* view, BOOL flipped) override;
    ~BoardGeometry3D() override;
    // The board bitmap, the geometry files, the square and board regions, the offset tables.
    // 0 when the bitmap cannot be shown or the set geometry file cannot be read (61484): the
    // caller then shows the flat board.
    int Create() override;
    void AddMarker(char rank, char file) override;
    void RemoveMarker(char rank, char file) override;
    void RemoveAllMarkers() override;
    int FindFreeMarkerSlot() override;
    bool IsOutsideBoard(POINT point) override;
    int PointToSquare(POINT point, char* rank, char* file) override;
    void SquareToPoint(char rank, char file, int* x, int* y, CSprite* sprite) override;
    void CreateBoardRegion() override;

    // The marker positions (61483 when they cannot be read) and the set geometry (61484); false
    // when the set geometry could not be read.
    bool ReadGeometryFiles();
    void CreateSquareRegions();
    // The square's corners as the grid gives them: top-left, top-right, bottom-right,
    // bottom-left of its cell.
    void GetSquareCorners(char rank, char file, POINT corners[4]) const;

    POINT GetAnchorA() const { return m_anchorA; }
    POINT GetAnchorB() const { return m_anchorB; }
    void ShiftAnchorA(int dx, int dy);
    void ShiftAnchorB(int dx, int dy);

    const POINT* GetGridPoints() const { return m_pGrid; }
    const POINT* GetSquarePoints() const { return m_pSquarePoints; }
    const POINT* GetMarkerPositions() const { return m_pMarkerPositions; }
    const POINT* GetBoardCorners() const { return m_corners; }

    // Reads up to `count` point lines ("x y") of a text file into `points`; comment (";"),
    // empty and tab-led lines are skipped; points past the file's end read as (0, 0). -1 when
    // the file cannot be opened, else the number of points the file gave.
    static int ReadPointFile(const char* path, POINT* points, int count);

    // The square index of (rank, file) as the picture shows it, and back.
    int SquareIndex(char rank, char file) const;
    void IndexToSquare(int index, char* rank, char* file) const;
    // The marker members' names for (rank, file): the square as the picture shows it.
    void MarkerNames(char rank, char file, char* member, char* archive, char* folder) const;

  protected:
    void FreeRegions();

    HRGN m_squareRegions[kSquares] = {};
    POINT* m_pGrid = nullptr;
    POINT* m_pSquarePoints = nullptr;
    POINT* m_pMarkerPositions = nullptr;
    POINT m_corners[4] = {};
    POINT m_anchorA = {}, m_anchorB = {};
    SquareMarker* m_markers3D = nullptr;
};
