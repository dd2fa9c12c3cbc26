// Lists of pointers with positions: CObList and its typed form. A POSITION names one element
// and stays valid until that element is removed, whatever else is inserted or removed. The
// list never owns what its elements point to. The block size of the framework's lists is
// accepted and ignored.
#pragma once

#include "platform/afx/object.h"

struct __POSITION;
using POSITION = __POSITION*;

template <class T>
class CTypedPtrList {
  public:
    explicit CTypedPtrList(int /*blockSize*/ = 10) {}
    CTypedPtrList(const CTypedPtrList&) = delete;
    CTypedPtrList& operator=(const CTypedPtrList&) = delete;
    ~CTypedPtrList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    POSITION GetHeadPosition() const { return Pos(m_head); }
    POSITION GetTailPosition() const { return Pos(m_tail); }
    // The element at `pos`; `pos` moves to the next (previous) one, null past the end.
    T*& GetNext(POSITION& pos) const {
        Node* n = At(pos);
        pos = Pos(n->next);
        return n->value;
    }
    T*& GetPrev(POSITION& pos) const {
        Node* n = At(pos);
        pos = Pos(n->prev);
        return n->value;
    }
    T*& GetAt(POSITION pos) const { return At(pos)->value; }
    void SetAt(POSITION pos, T* value) { At(pos)->value = value; }
    // Both need a non-empty list.
    T*& GetHead() const { return m_head->value; }
    T*& GetTail() const { return m_tail->value; }

    POSITION AddHead(T* value) { return InsertBefore(GetHeadPosition(), value); }
    POSITION AddTail(T* value) { return InsertAfter(GetTailPosition(), value); }
    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, T* value) {
        Node* at = At(pos);
        if (!at)
            at = m_head;
        Node* n = new Node{value, at ? at->prev : nullptr, at};
        Link(n);
        return Pos(n);
    }
    POSITION InsertAfter(POSITION pos, T* value) {
        Node* at = At(pos);
        if (!at)
            at = m_tail;
        Node* n = new Node{value, at, at ? at->next : nullptr};
        Link(n);
        return Pos(n);
    }

    void RemoveAt(POSITION pos) {
        Node* n = At(pos);
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        --m_count;
        delete n;
    }
    // Both need a non-empty list.
    T* RemoveHead() {
        T* v = m_head->value;
        RemoveAt(Pos(m_head));
        return v;
    }
    T* RemoveTail() {
        T* v = m_tail->value;
        RemoveAt(Pos(m_tail));
        return v;
    }
    void RemoveAll() {
        while (m_head)
            RemoveAt(Pos(m_head));
    }

    // The first position from `after`'s next (or the head) that holds `value`, or null.
    POSITION Find(const T* value, POSITION after = nullptr) const {
        for (Node* n = after ? At(after)->next : m_head; n; n = n->next)
            if (n->value == value)
                return Pos(n);
        return nullptr;
    }

  private:
    struct Node {
        T* value;
        Node* prev;
        Node* next;
    };
    static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* At(POSITION p) { return reinterpret_cast<Node*>(p); }
    void Link(Node* n) {
        (n->prev ? n->prev->next : m_head) = n;
        (n->next ? n->next->prev : m_tail) = n;
        ++m_count;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
};

// The framework's list of objects.
class CObList : public CObject, public CTypedPtrList<CObject> {
    DECLARE_SERIAL(CObList)

  public:
    explicit CObList(int blockSize = 10) : CTypedPtrList<CObject>(blockSize) {}
};
