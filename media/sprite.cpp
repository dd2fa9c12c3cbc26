/*
 * Draws positioned bitmaps and tracks which screen areas their changes make stale. A setter on
 * CSprite stores the new value, then reports old and new rectangles to the notifier that
 * CSpriteList::Insert attached. The notifier adds them to the owner's dirty list and, for a depth
 * change, first has the list put the sprite in its new place. Rendering and hit tests both rely on
 * the transparent index, which is read again whenever the pixels are loaded or remapped.
 */
#include "media/sprite.h"

#include <algorithm>

IMPLEMENT_SERIAL(CSprite, CDIB, 0)
IMPLEMENT_SERIAL(CSpriteList, CObList, 0)

// ---- Dirty rectangles ------------------------------------------------------------------------

void AddDirtyRect(CRectList& list, const RECT& rect) {
    // Just the head is compared, so the list can still hold older rectangles that overlap. With
    // (0,0,10,10) at the head, (5,5,20,20) grows it to (0,0,20,20), while (10,0,20,10) merely
    // touches it and becomes a new head.
    if (!list.IsEmpty()) {
        CRect* head = list.GetHead();
        CRect common;
        if (common.IntersectRect(*head, rect)) {
            head->UnionRect(*head, rect);
            return;
        }
    }
    list.AddHead(new CRect(rect));
}

void CSpriteListNotifier::AddDirtyRect(const RECT& rect) {
    if (m_pDirtyList)
        ::AddDirtyRect(*m_pDirtyList, rect);
}

void CSpriteListNotifier::Changed(CSprite* sprite, int flags, const RECT* r1, const RECT* r2) {
    if (flags & kSpriteDepthChanged) {
        if (m_pList)
            m_pList->Reorder(sprite);
        if (r1)
            AddDirtyRect(*r1);
    }
    // The old rectangle is added first, so a short move usually merges: a 200 x 200 sprite going
    // from (0,0) to (10,0) leaves (0,0,210,200).
    if (flags & kSpriteMoved) {
        if (r1)
            AddDirtyRect(*r1);
        if (r2)
            AddDirtyRect(*r2);
    }
    if ((flags & kSpriteFrameChanged) && r1)
        AddDirtyRect(*r1);
}

// ---- CSprite ---------------------------------------------------------------------------------

CSprite::CSprite() = default;
CSprite::~CSprite() = default;

int CSprite::Load(LPCSTR folder, LPCSTR name, LPCSTR member) {
    const int result = CDIB::Load(folder, name, member);
    if (result)
        InitTransparency();
    return result;
}

void CSprite::TakeTransparency() {
    const BYTE* p = GetPixelAddress(0, 0);
    // Without pixel data the index falls back to 0.
    m_transparent = p ? *p : 0;
}

// Load goes through this virtual step, but MapColorsToPalette calls TakeTransparency directly, so
// an override here does not change what remapping does.
void CSprite::InitTransparency() {
    TakeTransparency();
}

int CSprite::MapColorsToPalette(CPalette* palette) {
    const int result = CDIB::MapColorsToPalette(palette);
    TakeTransparency();  // indexes change with the mapping
    return result;
}

int CSprite::RenderWith(CDIB* destination, const RECT* clip, int transparent) {
    if (!destination)
        return 0;
    // A view renders every sprite for every rectangle it composes, and most miss it: the cut to
    // the clip and to the destination (a sprite parked outside the picture draws nothing) is
    // one test.
    RECT r;
    GetRect(&r);
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.top = std::max(r.top, clip->top);
        r.right = std::min(r.right, clip->right);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, destination->Width());
    r.bottom = std::min<LONG>(r.bottom, destination->Height());
    if (r.left >= r.right || r.top >= r.bottom)
        return 0;
    // The source offset skips what was cut off: a sprite at x = -30 drawn from column 0 starts at
    // its own column 30.
    CopyBits(destination, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left - m_x,
             r.top - m_y, transparent);
    return 1;
}

int CSprite::Render(CDIB* destination, const RECT* clip) {
    return RenderWith(destination, clip, m_transparent);
}

int CSprite::RenderOpaque(CDIB* destination, const RECT* clip) {
    // -1 equals no BYTE index, so no pixel is skipped.
    return RenderWith(destination, clip, -1);
}

BOOL CSprite::HitTest(int x, int y) {
    // A sprite at x = 100 that is 50 wide can be hit from 101 to 149.
    if (!(x > m_x && x < m_x + GetWidth() && y > m_y && y < m_y + GetHeight()))
        return FALSE;
    const BYTE* p = GetPixelAddress(x - m_x, y - m_y);
    return p && *p != m_transparent;
}

void CSprite::SetPosition(int x, int y) {
    RECT before, after;
    GetRect(&before);
    m_x = x;
    m_y = y;
    GetRect(&after);
    if (m_pNotifier)
        m_pNotifier->Changed(this, kSpriteMoved, &before, &after);
}

void CSprite::SetZ(int z) {
    if (z == m_z)
        return;
    // Stored before the report, because Reorder places the sprite by what GetZ returns.
    m_z = z;
    if (m_pNotifier) {
        RECT r;
        GetRect(&r);
        m_pNotifier->Changed(this, kSpriteDepthChanged, &r, nullptr);
    }
}

// ---- CSpriteList -----------------------------------------------------------------------------

CSpriteList::CSpriteList() : CObList(10), m_notifier(this) {}

CSpriteList::~CSpriteList() {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CSprite* s = GetNextSprite(pos);
        // The notifier is a member of this list and dies with it, so sprites still pointing at it
        // must let go. One that was given another notifier keeps it.
        if (s->GetNotifier() == &m_notifier)
            s->SetNotifier(nullptr);
    }
}

int CSpriteList::Insert(CSprite* sprite) {
    if (!sprite)
        return 0;
    sprite->SetNotifier(&m_notifier);
    for (POSITION pos = GetHeadPosition(); pos;) {
        // GetNextSprite moves pos on, so the position of the sprite being compared is kept for
        // InsertBefore. Inserting depth 50 into 10, 50, 50 puts it second, ahead of its equals.
        const POSITION at = pos;
        if (GetNextSprite(pos)->GetZ() >= sprite->GetZ()) {
            InsertBefore(at, sprite);
            return 1;
        }
    }
    AddTail(sprite);
    return 1;
}

CSprite* CSpriteList::Remove(CSprite* sprite) {
    const POSITION pos = Find(sprite);
    if (!pos)
        return nullptr;
    RemoveAt(pos);
    if (sprite->GetNotifier() == &m_notifier)
        sprite->SetNotifier(nullptr);
    return sprite;
}

void CSpriteList::Reorder(CSprite* sprite) {
    // A sprite that is not in this list is left alone. Remove clears the notifier and Insert sets
    // it again.
    if (Remove(sprite))
        Insert(sprite);
}

CSprite* CSpriteList::HitTest(int x, int y) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CSprite* s = GetNextSprite(pos);
        if (s->HitTest(x, y))
            return s;
    }
    return nullptr;
}

void CSpriteList::DeleteAll() {
    // Each sprite leaves the list before it is deleted, so the list never holds a dead pointer.
    while (!IsEmpty())
        delete static_cast<CSprite*>(RemoveHead());
}
