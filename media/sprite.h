// Sprites: bitmaps with a position, a depth and a transparent index (always the index of the
// top-left pixel), kept in depth-sorted lists. Every change of a sprite's position, depth or
// frame is reported to its list's notifier, which turns it into dirty rectangles in the
// owner's list for the owner to re-render and blit.
//
// A list holds its sprites in ascending depth from head to tail and is rendered from the head,
// so a higher depth is drawn later, on top; among equal depths the one inserted last comes
// first. The list does not own its sprites. A sprite belongs to at most one list; taking it off
// the list (or destroying the list) clears its notifier, so it no longer reports to a list it
// is not in.
#pragma once

#include "media/dib.h"
#include "platform/afx/coll.h"
#include "platform/afx/rect.h"

class CSprite;
class CSpriteList;

// Heap-allocated rectangles in the owner's coordinates, newest at the head.
using CRectList = CTypedPtrList<CRect>;

// Change flags; they may be combined.
constexpr int kSpriteDepthChanged = 1;  // r1: the sprite's rectangle
constexpr int kSpriteMoved = 2;         // r1: old rectangle, r2: new rectangle
constexpr int kSpriteFrameChanged = 4;  // r1: the sprite's rectangle

class CSpriteNotifier : public CObject {
  public:
    virtual void Changed(CSprite* sprite, int flags, const RECT* r1, const RECT* r2) = 0;
};

class CSpriteListNotifier : public CSpriteNotifier {
  public:
    explicit CSpriteListNotifier(CSpriteList* list) : m_pList(list) {}
    // The owner's dirty list; changes reported while none is set are dropped.
    void SetDirtyList(CRectList* list) { m_pDirtyList = list; }
    CRectList* GetDirtyList() const { return m_pDirtyList; }
    void Changed(CSprite* sprite, int flags, const RECT* r1, const RECT* r2) override;
    // Merges `rect` into the head rectangle when they intersect, else adds a copy at the head.
    void AddDirtyRect(const RECT& rect);

  private:
    CSpriteList* m_pList;
    CRectList* m_pDirtyList = nullptr;
};

// The dirty-rectangle rule shared by sprite lists and off-screen views.
void AddDirtyRect(CRectList& list, const RECT& rect);

class CSprite : public CDIB {
    DECLARE_SERIAL(CSprite)

  public:
    // A 200 x 200 bitmap at (0, 0), depth 50, transparent index 0, no notifier.
    CSprite();
    ~CSprite() override;

    // CDIB::Load, then InitTransparency.
    int Load(LPCSTR folder, LPCSTR name, LPCSTR member) override;
    // CDIB's mapping, then the transparent index is taken from the top-left pixel again.
    int MapColorsToPalette(CPalette* palette) override;
    // (x, y, x + GetWidth(), y + GetHeight()).
    void GetRect(RECT* rect) const override {
        if (rect)
            *rect = RECT{m_x, m_y, m_x + GetWidth(), m_y + GetHeight()};
    }

    virtual int GetX() const { return m_x; }
    virtual int GetY() const { return m_y; }
    virtual int GetZ() const { return m_z; }
    // Copies the sprite (clipped to `clip` when given, and to the destination) skipping the
    // transparent index; 1 when anything was in range. RenderOpaque copies every pixel.
    virtual int Render(CDIB* destination, const RECT* clip);
    virtual int RenderOpaque(CDIB* destination, const RECT* clip);
    // Strictly inside (not on the left column or top row) and not transparent there.
    virtual BOOL HitTest(int x, int y);
    // Reports the move (old and new rectangles) even when the position is the same.
    virtual void SetPosition(int x, int y);
    // Reports a new depth; the same depth reports nothing.
    virtual void SetZ(int z);
    virtual void SetNotifier(CSpriteNotifier* notifier) { m_pNotifier = notifier; }
    // Transparent index = the top-left pixel.
    virtual void InitTransparency();

    CSpriteNotifier* GetNotifier() const { return m_pNotifier; }
    BYTE GetTransparentIndex() const { return m_transparent; }

  protected:
    int RenderWith(CDIB* destination, const RECT* clip, int transparent);
    void TakeTransparency();

    int m_x = 0;
    int m_y = 0;
    int m_z = 50;
    BYTE m_transparent = 0;
    CSpriteNotifier* m_pNotifier = nullptr;
};

class CSpriteList : public CObList {
    DECLARE_SERIAL(CSpriteList)

  public:
    CSpriteList();
    // Clears the notifier of every sprite still in the list; deletes none.
    ~CSpriteList() override;

    // Sets the sprite's notifier and inserts it before the first sprite of greater or equal
    // depth. 1.
    int Insert(CSprite* sprite);
    // Takes the sprite off the list and clears its notifier; the sprite, or null when it was
    // not in the list.
    CSprite* Remove(CSprite* sprite);
    // Puts the sprite at the place its depth asks for.
    void Reorder(CSprite* sprite);
    // The first sprite from the head that is hit, or null.
    CSprite* HitTest(int x, int y);
    // Deletes every sprite and empties the list.
    void DeleteAll();

    CSprite* GetNextSprite(POSITION& pos) const { return static_cast<CSprite*>(GetNext(pos)); }
    CSpriteListNotifier* GetNotifier() { return &m_notifier; }

  private:
    CSpriteListNotifier m_notifier;
};
