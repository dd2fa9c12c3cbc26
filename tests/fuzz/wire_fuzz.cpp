// The network component's wire reader: the peer's bytes in any pieces give the same hello,
// records and verdict as in one piece, and a broken stream stays broken.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "netcomp/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int peer = data[0] & 1;
    const std::size_t step = 1 + (data[0] >> 1);
    ++data;
    --size;
    netcomp::WireReader whole(peer), pieces(peer);
    const bool wholeOk = whole.Feed(data, size);
    bool piecesOk = true;
    for (std::size_t at = 0; at < size; at += step)
        piecesOk = pieces.Feed(data + at, std::min(step, size - at)) && piecesOk;
    fuzz::Check(wholeOk == (whole.state() != netcomp::WireReader::kBroken), "verdict");
    fuzz::Check(whole.state() == pieces.state(), "pieces changed the verdict");
    fuzz::Check(whole.records() == pieces.records(), "pieces changed the records");
    fuzz::Check(whole.peerName() == pieces.peerName(), "pieces changed the name");
    fuzz::Check(whole.records().size() <= netcomp::kMaxQueuedRecords, "queue past its bound");
    if (whole.helloSeen() || whole.state() == netcomp::WireReader::kBroken)
        fuzz::Check(whole.peerName().empty() || netcomp::IsValidName(whole.peerName()), "name");
    if (whole.state() == netcomp::WireReader::kBroken) {
        const std::uint8_t more[1] = {0};
        fuzz::Check(!whole.Feed(more, 1), "a broken stream read on");
    }
    return 0;
}
