// The commentary's producers: each makes one SpoolRecord and puts it on the application's spool
// queue. All but PostSpoolStop post only while CommentaryMode is 1; texts are copied into the
// record. A producer blocks while the queue is full and drops its record once the queue has been
// stopped (StopCommentary).
#pragma once

#include <cstdint>

struct MoveRecord;

// The presentation codes the commentary posts.
constexpr std::uint32_t kSpoolComment = 97;       // a text appended to the node's comment
constexpr std::uint32_t kSpoolMove = 77;          // the move, four characters
constexpr std::uint32_t kSpoolPlayMove = 200;     // 200-202: a move played on the board
constexpr std::uint32_t kSpoolClip = 203;         // 203-205: a speech clip
constexpr std::uint32_t kSpoolSayText = 206;      // 206-208: a notation text to be spoken
constexpr std::uint32_t kSpoolPause = 209;        // 209-211: a pause in milliseconds
constexpr std::uint32_t kSpoolBoardBefore = 212;  // 212-214: the board before the ply
constexpr std::uint32_t kSpoolBoardAfter = 215;   // 215-217: the board after it
constexpr std::uint32_t kSpoolStep = 238;         // a step: the boards before and after the ply
constexpr std::uint32_t kSpoolEnPassant = 239;    // the next move is an en-passant capture
// The gating of the 200-217 codes, added to the base: always, unless brief, thorough only.
constexpr std::uint32_t kAlways = 0, kUnlessBrief = 1, kThoroughOnly = 2;

void PostSpoolNodeScript(MoveRecord* previous, MoveRecord* bookNode, MoveRecord* gameNode);
void PostSpoolTextNode(std::uint32_t code, const char* text, MoveRecord* node);
void PostSpoolText(std::uint32_t code, const char* text);
void PostSpoolCode(std::uint32_t code);
void PostSpoolBoards(std::uint32_t code, MoveRecord* nodeA, MoveRecord* nodeB);
// The node goes to node A for codes 82 and 212-214, else to node B.
void PostSpoolBoard(std::uint32_t code, MoveRecord* node);
void PostSpoolValue(std::uint32_t code, std::uint16_t value);
// The stop record, posted in any mode.
void PostSpoolStop();
void PostSpoolNodePair(MoveRecord* nodeA, MoveRecord* nodeB);
void PostSpoolTextValue(std::uint32_t code, const char* text, std::uint16_t value);
