// The capture log: the codes of the pieces taken in the game, in order.
#pragma once

struct Board;

void ResetCaptureLog();
void PushCapture(int code);
void PopCapture();
void RecountCapturesFromBoard(const Board& board, int flag);
int CaptureLogCount();
int CaptureLogEntry(int i);
