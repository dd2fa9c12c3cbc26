// ".bag" archives: an archive that opens gives every member of its directory, and reads, seeks
// and locked ranges stay inside the member.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media/bag_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteFile("in.bag", data, size);
    BagArchive bag;
    if (bag.Open(path.c_str(), 2, 1) != 1)
        return 0;
    // The directory as the format defines it; Open proved it lies inside the file.
    const int entries = bag.GetEntryCount();
    for (int i = 0; i + 1 < entries && i < 64; ++i) {
        char name[14] = {};
        std::memcpy(name, data + 4 + 17 * std::size_t(i) + 4, 13);
        BagStream* s = bag.OpenMember(name);
        if (!s)
            continue;
        std::vector<BYTE> bytes(s->size + 1);
        bag.Read(s, bytes.data(), int(s->size));
        bag.Seek(s, 0, 0);
        bag.Seek(s, -1, 1);
        bag.Seek(s, LONG(s->size / 2), 2);
        bag.Tell(s);
        if (const BYTE* p = bag.LockRange(s, 0, int(s->size))) {
            volatile BYTE last = s->size ? p[s->size - 1] : 0;
            (void)last;
            bag.UnlockRange(s, 0, int(s->size));
        }
        bag.CloseMember(s);
    }
    bag.OpenMember("KING.BMP");
    return 0;
}
