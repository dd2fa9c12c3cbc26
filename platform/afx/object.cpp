/*
 * Keeps a process-wide map from class name to CRuntimeClass record, filled by the static
 * registrars and read by FromName under one lock. Kind-of questions need no lock: they walk the
 * chain of base records.
 */
#include "platform/afx/object.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
std::map<std::string, const CRuntimeClass*>& Registry() {
    // Made on first use, since registrars in other source files may run in any order at start-up;
    // never deleted, so late lookups still find it.
    static auto* r = new std::map<std::string, const CRuntimeClass*>;
    return *r;
}
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}
}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name) {
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> g(RegistryLock());
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

win::RuntimeClassRegistrar::RuntimeClassRegistrar(const CRuntimeClass* c) {
    std::lock_guard<std::mutex> g(RegistryLock());
    Registry()[c->m_lpszClassName] = c;
}
