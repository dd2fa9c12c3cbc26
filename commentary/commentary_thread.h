// The commentary thread: follows a game against the adaptive opponent ply by ply behind the
// game thread, replays it to the analysis engine, scores and judges the plies, and posts the
// commented presentation as records into the spool queue.
//
// It reads the current line and its nodes without a lock and the published line count under
// the command lock; it writes node scores, and through the judge and the spool thread comments
// and side lines. It drives the analysis engine alone while it runs. StopCommentary ends it at
// any wait (ply wait, engine polls, sleeps, a full queue).
#pragma once

#include "platform/win/types.h"

struct MoveRecord;

// The results of FeedOpeningPly and AnalysePly.
constexpr int kPlyDone = 0;           // book ply fed; go on in the book
constexpr int kPlyNotInBook = 1;      // FeedOpeningPly: analyse it; AnalysePly: go on
constexpr int kPlyResigned = 0x80;    // AnalysePly
constexpr int kPlyTimeLost = 0x2000;  // AnalysePly
constexpr int kCommentaryEnds = 0x1f90;

UINT CommentaryThreadProc(LPVOID param);
// Waits until ply p+1 exists or the game has ended (or a stop); stores and returns p+1.
int WaitForNextPly(int p);
bool GameEndedAtPly(int n);
int FeedOpeningPly(int n);
int AnalysePly(int n);
// Replays the node's move to the analysis engine (no "HUM" awaited).
void SendMoveToAnalyser(MoveRecord* node);
// The analysis engine's score of its own best move in the position; -1,000,000 on failure.
float ReadAnalyserScore();
constexpr float kNoScore = -1000000.0f;
bool IsUserPly(int n);
void CommentResignation(int n);
void CommentTimeLoss(int n);

// Whether a stop has been asked for the running commentary.
bool CommentaryStopAsked();

// The flow hooks: startCommentary (stop the old commentary, a new queue, the spool and
// commentary threads), postSpoolStop and stopCommentary; and the commentary's automation verbs.
void InstallCommentaryHooks();
