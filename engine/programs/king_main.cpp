// The rated engine that plays the computer opponents (see engine/protocol.h).
#include "engine/protocol.h"

int main(int argc, char** argv) {
    return chess::RunEngine(chess::EngineKind::KING, argc, argv);
}
