// A network component whose start fails, or (COMPONENT_PARTIAL) that lacks CloseDLL.
extern "C" {
int InitializeDLL(char*, int, int) {
    return 0;
}
int CheckGameConnectStatus(int) {
    return -1;
}
int CheckPlayerConnectStatus(int) {
    return -1;
}
int GetMyPlayerNumber() {
    return 0;
}
int GetPlayerXName(int, char*) {
    return -1;
}
int SendTCPMessage(const void*, int) {
    return -1;
}
int PeekForTCPMessage(void*, int, int) {
    return -1;
}
int RecvTCPMessage(void*, int, int) {
    return -1;
}
void GameClose() {}
#ifndef COMPONENT_PARTIAL
void CloseDLL() {}
#endif
}
