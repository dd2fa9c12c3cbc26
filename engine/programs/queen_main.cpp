// The full-strength engine: the user's opponent, the referee, the analyser and the benchmark
// (see engine/protocol.h).
#include "engine/protocol.h"

int main(int argc, char** argv) {
    return chess::RunEngine(chess::EngineKind::QUEEN, argc, argv);
}
