/*
 * Ties documents to their views and templates, and runs opening and closing. OpenDocumentFile
 * makes the document, then a frame with its view, and only then fills the document and runs the
 * view's first update. The objects hold plain pointers to one another, so the destructors here
 * clear the pointers that others keep to the dying object. A document normally goes when its last
 * view leaves, which means that destroying a frame can also delete the document behind it.
 */
#include "platform/afx/document.h"

#include <algorithm>

#include "platform/afx/frame_wnd.h"
#include "platform/afx/view.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

// ---- CDocument ---------------------------------------------------------------------------------

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    // Takes this document out of the template's list, which would otherwise keep a dead pointer.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    m_bModified = FALSE;
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path) {
    DeleteContents();
    SetPathName(path);
    m_bModified = FALSE;
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying the frames removes the views; the last view gone deletes the document.
    bool autoDelete = m_bAutoDelete;
    // With the flag on, the view that empties the list would make RemoveView call this method
    // again and delete the document in the middle of the loop.
    m_bAutoDelete = false;
    while (!m_views.empty()) {
        CView* v = m_views.front();
        CFrameWnd* frame = v->GetParentFrame();
        if (frame)
            frame->DestroyWindow();
        else
            v->DestroyWindow();
        if (!m_views.empty() && m_views.front() == v)
            RemoveView(v);  // it did not go
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // After this the object is gone: neither an override nor a caller may touch it once the call
    // returns with the flag set.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::AddView(CView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // OnCloseDocument finds no views, clears the contents and deletes the document, so it may no
    // longer exist when RemoveView returns.
    if (m_views.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    auto views = m_views;  // a view may go while it updates
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

void CDocument::SetTitle(LPCSTR title) {
    m_strTitle = title;
}

void CDocument::SetPathName(LPCSTR path) {
    m_strPathName = path;
    CString name(path);
    // The later of the two separators counts: "C:\games/a.gam" has them at 2 and 8, so the title
    // is "a.gam". With neither, both searches give -1 and the whole path becomes the title.
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    SetTitle(name.Mid(slash + 1));
}

BOOL CDocument::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (OnCommandTable(id, code, cmdUI))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, cmdUI);
}

// ---- CDocTemplate ------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId),
      m_pDocClass(docClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() {
    // The documents outlive the template; without this their destructors and OnCmdMsg would call
    // into a dead object.
    for (CDocument* d : m_docs)
        d->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* doc) {
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it != m_docs.end())
        m_docs.erase(it);
    doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    // Lives on the stack, so the frame and view may use it only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!frame)
        return nullptr;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        return nullptr;  // a frame that failed to load has deleted itself
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        // No delete here: the view goes with the frame, and the loss of its last view deletes the
        // document.
        frame->DestroyWindow();
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
