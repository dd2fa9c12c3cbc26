// The capture log: the codes of the pieces taken on the current line, in the order taken.
#pragma once

struct Board;

void ResetCaptureLog();
// Bounded: a push on a full log and a pop of an empty one do nothing.
void PushCapture(int code);
void PopCapture();
void RecountCapturesFromBoard(const Board& board, int flag);
int CaptureLogCount();
int CaptureLogEntry(int i);
