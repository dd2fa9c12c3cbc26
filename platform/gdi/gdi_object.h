// The drawing-object table and the base of every drawing object (pens, brushes, fonts,
// palettes, bitmaps, regions) and of device contexts.
//
// A handle is an id into one process-wide table, never reused, so a deleted object's handle is
// simply unknown afterwards. Device contexts keep the handles of their selected objects and
// look them up at each use: deleting an object that is still selected leaves the context with
// its default object instead of a dangling pointer.
#pragma once

#include "platform/gdi/gdi_types.h"

namespace gdi {

class HandleTarget {
  public:
    HandleTarget() = default;
    HandleTarget(const HandleTarget&) = delete;
    HandleTarget& operator=(const HandleTarget&) = delete;
    virtual ~HandleTarget();

    void* RawHandle() const { return m_handle; }

  protected:
    // Gives the object a fresh handle (releasing any previous one).
    void* RegisterHandle();
    void ReleaseHandle();

  private:
    void* m_handle = nullptr;
};

// The live object behind a handle, or null.
HandleTarget* FromHandle(const void* handle);
template <class T>
T* HandleAs(const void* handle) {
    return dynamic_cast<T*>(FromHandle(handle));
}

// Hands an object created through a handle-returning function (CreatePolygonRgn,
// WinGCreateBitmap, ...) to the table: DeleteObject or DeleteDC on its handle deletes it.
void AdoptObject(HandleTarget* object);
bool IsAdopted(const HandleTarget* object);
// Deletes an adopted object; false when the object is not adopted.
bool DeleteAdopted(HandleTarget* object);

}  // namespace gdi

// Base of the drawing objects. The object's contents live in the C++ object; DeleteObject frees
// them and retires the handle, after which the object can be created again.
class CGdiObject : public gdi::HandleTarget {
  public:
    HGDIOBJ GetSafeHandle() const { return RawHandle(); }
    operator HGDIOBJ() const { return RawHandle(); }
    BOOL DeleteObject();
    // Stock objects belong to the process; deleting them does nothing.
    bool IsStock() const { return m_stock; }

    static CGdiObject* FromHandle(HGDIOBJ handle);

  protected:
    // Frees the contents; called by DeleteObject.
    virtual void Reset() {}
    void MarkStock() { m_stock = true; }

  private:
    bool m_stock = false;
};

// Deletes an object by handle: adopted objects are destroyed, others emptied; stock objects
// stay. FALSE for an unknown handle.
BOOL DeleteObject(HGDIOBJ handle);
// The stock pens, brushes, font and default palette (WHITE_BRUSH ... DEFAULT_PALETTE).
HGDIOBJ GetStockObject(int index);
