// CObject and run-time classes: classes that are created by name (document templates name
// their frame and view classes) or serialised carry a CRuntimeClass record, registered once at
// start-up in a process-wide registry.
#pragma once

#include "platform/win/types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();  // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The registered class of that name, or null.
    static const CRuntimeClass* FromName(const char* name);
};

namespace win {
// Registers a run-time class; done by the IMPLEMENT_ macros' static registrars.
struct RuntimeClassRegistrar {
    explicit RuntimeClassRegistrar(const CRuntimeClass* c);
};
}  // namespace win

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)               \
  public:                                   \
    static const CRuntimeClass class##name; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
    DECLARE_DYNAMIC(name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(name) DECLARE_DYNCREATE(name)

#define IMPLEMENT_RUNTIMECLASS_(name, base, schema, create)                               \
    const CRuntimeClass name::class##name = {#name, schema, create, RUNTIME_CLASS(base)}; \
    const CRuntimeClass* name::GetRuntimeClass() const {                                  \
        return RUNTIME_CLASS(name);                                                       \
    }                                                                                     \
    static const win::RuntimeClassRegistrar registrar_##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(name, base) \
    CObject* name::CreateObject() {     \
        return new name;                \
    }                                   \
    IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, name::CreateObject)

#define IMPLEMENT_SERIAL(name, base, schema) \
    CObject* name::CreateObject() {          \
        return new name;                     \
    }                                        \
    IMPLEMENT_RUNTIMECLASS_(name, base, schema, name::CreateObject)
