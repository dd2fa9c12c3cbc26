// CRect: a RECT with the framework's helpers. Right and bottom are exclusive, so a rectangle
// is empty when it has no width or no height, and two rectangles that only touch do not
// intersect.
#pragma once

#include <algorithm>

#include "platform/win/types.h"

class CRect : public RECT {
  public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT: converts like the framework's class

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(LONG l, LONG t, LONG r, LONG b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }

    // The common part of both; FALSE (and an all-zero rectangle) when they do not overlap.
    BOOL IntersectRect(const RECT& a, const RECT& b) {
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding both, empty ones left out; FALSE when both are empty.
    BOOL UnionRect(const RECT& a, const RECT& b) {
        const bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
        if (ea && eb) {
            SetRectEmpty();
            return FALSE;
        }
        if (ea || eb) {
            *this = ea ? b : a;
            return TRUE;
        }
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
        return TRUE;
    }
    CRect operator&(const RECT& other) const {
        CRect r;
        r.IntersectRect(*this, other);
        return r;
    }
    CRect operator|(const RECT& other) const {
        CRect r;
        r.UnionRect(*this, other);
        return r;
    }
};
