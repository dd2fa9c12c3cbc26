/*
 * Wraps commentary events in heap records and passes their ownership to the application's queue,
 * from which the spool thread takes them. The mode is tested before a record is built, except for
 * the stop record, and fields that a call does not fill keep their null or zero defaults. Nodes
 * are passed as bare pointers, so they must stay alive until the spool thread has handled the
 * record.
 */
#include "commentary/spool_producers.h"

#include <memory>

#include "commentary/spool_queue.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"

namespace {

std::unique_ptr<SpoolRecord> Record(std::uint32_t kind, std::uint32_t code = 0) {
    auto r = std::make_unique<SpoolRecord>();
    r->kind = kind;
    r->code = code;
    return r;
}

// Without a queue the record is freed when r goes out of scope. The status can be ignored because
// a refused record has already been freed.
void Put(std::unique_ptr<SpoolRecord> r) {
    if (SpoolQueue* q = TheApp().m_pSpoolQueue)
        q->Put(std::move(r));
}

bool Posting() {
    return CommentaryMode == 1;
}

}  // namespace

void PostSpoolNodeScript(MoveRecord* previous, MoveRecord* bookNode, MoveRecord* gameNode) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kNodeScript);
    r->nodeA = previous;
    r->nodeB = bookNode;
    r->commentNode = gameNode;
    Put(std::move(r));
}

void PostSpoolTextNode(std::uint32_t code, const char* text, MoveRecord* node) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    r->SetText(text);
    r->commentNode = node;
    Put(std::move(r));
}

void PostSpoolText(std::uint32_t code, const char* text) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    r->SetText(text);
    Put(std::move(r));
}

void PostSpoolCode(std::uint32_t code) {
    if (Posting())
        Put(Record(SpoolRecord::kEvent, code));
}

void PostSpoolBoards(std::uint32_t code, MoveRecord* nodeA, MoveRecord* nodeB) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    r->nodeA = nodeA;
    r->nodeB = nodeB;
    Put(std::move(r));
}

void PostSpoolBoard(std::uint32_t code, MoveRecord* node) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    // SpoolWriter::Handle reads nodeA for 212-214 and nodeB for 215-217; a node stored in the
    // wrong field would give an empty board in the file.
    if (code == 82 || (code >= 212 && code <= 214))
        r->nodeA = node;
    else
        r->nodeB = node;
    Put(std::move(r));
}

void PostSpoolValue(std::uint32_t code, std::uint16_t value) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    r->value = value;
    Put(std::move(r));
}

// Not gated by the mode, so the consumer's loop can still be ended after commentary has been
// switched off.
void PostSpoolStop() {
    Put(Record(SpoolRecord::kStop));
}

void PostSpoolNodePair(MoveRecord* nodeA, MoveRecord* nodeB) {
    if (!Posting())
        return;
    // commentNode stays null here, so script comments are dropped until a script move selects a
    // node.
    auto r = Record(SpoolRecord::kNodeScript);
    r->nodeA = nodeA;
    r->nodeB = nodeB;
    Put(std::move(r));
}

void PostSpoolTextValue(std::uint32_t code, const char* text, std::uint16_t value) {
    if (!Posting())
        return;
    auto r = Record(SpoolRecord::kEvent, code);
    r->SetText(text);
    r->value = value;
    Put(std::move(r));
}
