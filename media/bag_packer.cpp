/*
 * Collects named members in memory and lays them out as one archive image that BagArchive::Open
 * accepts. Add keeps names valid and unique, Build sorts them and computes the offsets, and Write
 * stores the result of Build in a file. The order of Add calls does not affect the image, since
 * sorting happens on each Build.
 */
#include <algorithm>
#include <cstring>

#include "media/bag_archive.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"

namespace {

// The end marker's name: twelve 0xFF bytes sort after every name a member may have.
const std::string kEndMarkerName(bag::kMaxNameLength, '\xff');

}  // namespace

bool BagPacker::Add(std::string_view name, std::vector<BYTE> data) {
    // A NUL inside the name would end it early for the reader. With at most 12 bytes allowed, the
    // marker comparison rejects just the name made of twelve 0xFF bytes.
    if (name.empty() || name.size() > std::size_t(bag::kMaxNameLength) ||
        name.find('\0') != std::string_view::npos || bag::CompareNames(name, kEndMarkerName) >= 0)
        return false;
    // Names equal but for case count as one member, because the reader refuses a directory with
    // equal neighbours.
    for (Member& m : m_members)
        if (bag::CompareNames(m.name, name) == 0) {
            m = Member{std::string(name), std::move(data)};
            return true;
        }
    m_members.push_back(Member{std::string(name), std::move(data)});
    return true;
}

std::vector<BYTE> BagPacker::Build() const {
    std::vector<const Member*> sorted;
    for (const Member& m : m_members)
        sorted.push_back(&m);
    std::sort(sorted.begin(), sorted.end(), [](const Member* a, const Member* b) {
        return bag::CompareNames(a->name, b->name) < 0;
    });

    const std::uint64_t n = sorted.size() + 1;
    std::uint64_t total = 4 + n * sizeof(BagEntry);
    for (const Member* m : sorted)
        total += m->data.size();
    // Checked before anything is allocated, so the DWORD casts below cannot lose bits.
    if (total > 0xFFFFFFFFu)
        return {};

    // The directory's space comes first, so image.size() is the offset of the next member. Members
    // of 10 and 20 bytes give n = 3, offsets 55 and 65, and a marker at 85.
    std::vector<BYTE> image(std::size_t(4 + n * sizeof(BagEntry)));
    const DWORD count = DWORD(n);
    std::memcpy(image.data(), &count, 4);
    // Goes through image.data() on each call because the inserts below may move the buffer. The
    // zeroed entry supplies the NUL padding after a name of at most 12 bytes.
    auto entry = [&](std::size_t i, DWORD offset, const std::string& name) {
        BagEntry e{};
        e.offset = offset;
        std::memcpy(e.name, name.data(), name.size());
        std::memcpy(image.data() + 4 + i * sizeof(BagEntry), &e, sizeof e);
    };
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        entry(i, DWORD(image.size()), sorted[i]->name);
        image.insert(image.end(), sorted[i]->data.begin(), sorted[i]->data.end());
    }
    entry(sorted.size(), DWORD(image.size()), kEndMarkerName);
    return image;
}

bool BagPacker::Write(LPCSTR path) const {
    const std::vector<BYTE> image = Build();
    // Even a packer without members builds 21 bytes, the count and the marker, so an empty image
    // means the size limit was passed.
    if (image.empty())
        return false;
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, image.data(), DWORD(image.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == image.size();
}
