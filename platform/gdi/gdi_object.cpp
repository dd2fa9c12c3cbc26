/*
 * Keeps one mutex-guarded map from numeric handles to live objects, and a set of the objects the
 * table owns. Registering enters an object in the map, releasing its handle or destroying it takes
 * it out, and a lookup that finds nothing gives null. DeleteObject on a handle resolves it here,
 * then destroys an adopted object or only empties one that has another owner.
 */
#include "platform/gdi/gdi_object.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace gdi {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, HandleTarget*> objects;
    std::unordered_set<const HandleTarget*> adopted;
    std::uintptr_t next = 0x10000;
};

Table& table() {
    static Table* t = new Table;  // outlives every static drawing object
    return *t;
}

}  // namespace

HandleTarget::~HandleTarget() {
    // ReleaseHandle takes the same non-recursive mutex, so it has to finish before the lock below
    // is taken.
    ReleaseHandle();
    std::lock_guard<std::mutex> lock(table().lock);
    table().adopted.erase(this);
}

void* HandleTarget::RegisterHandle() {
    ReleaseHandle();
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    // The step comes before the store, so the first handle is 0x10004.
    t.next += 4;
    t.objects[t.next] = this;
    m_handle = reinterpret_cast<void*>(t.next);
    return m_handle;
}

void HandleTarget::ReleaseHandle() {
    if (!m_handle)
        return;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    t.objects.erase(reinterpret_cast<std::uintptr_t>(m_handle));
    m_handle = nullptr;
}

HandleTarget* FromHandle(const void* handle) {
    if (!handle)
        return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

void AdoptObject(HandleTarget* object) {
    std::lock_guard<std::mutex> lock(table().lock);
    table().adopted.insert(object);
}

bool IsAdopted(const HandleTarget* object) {
    std::lock_guard<std::mutex> lock(table().lock);
    return table().adopted.count(object) != 0;
}

bool DeleteAdopted(HandleTarget* object) {
    if (!IsAdopted(object))
        return false;
    delete object;
    return true;
}

}  // namespace gdi

BOOL CGdiObject::DeleteObject() {
    if (m_stock)
        return TRUE;
    if (!RawHandle())
        return FALSE;
    Reset();
    ReleaseHandle();
    return TRUE;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return gdi::HandleAs<CGdiObject>(handle);
}

BOOL DeleteObject(HGDIOBJ handle) {
    CGdiObject* object = CGdiObject::FromHandle(handle);
    if (!object)
        return FALSE;
    if (object->IsStock())
        return TRUE;
    // A true result means the object has been freed, so nothing may touch it afterwards.
    if (gdi::DeleteAdopted(object))
        return TRUE;
    return object->DeleteObject();
}
