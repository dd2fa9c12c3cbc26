/*
 * Packs small archives, opens them and checks that members read back, that bad requests are
 * refused and that damaged files do not open. BagPacker turns names and bytes into an image;
 * BagArchive opens the written file, finds members by name and hands out a limited number of
 * BagStream slots, through which reads, seeks and locks go. The fixture writes a three-member file
 * for its tests, while the damaged-input tests patch a good image. The layout counted on is a
 * 4-byte entry count, 17-byte entries (a 4-byte offset, a 13-byte name field) and then the data,
 * with a last entry marking the end.
 */
#include "media/bag_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/media_host.h"
#include "support/media_fixtures.h"

namespace {

using media_test::TempFolder;

std::vector<BYTE> Bytes(const std::string& s) {
    return std::vector<BYTE>(s.begin(), s.end());
}

// Reads from the current position, so it needs a freshly opened stream: after an earlier read, the
// full size is more than what is left and the read fails.
std::string ReadAll(BagArchive& bag, BagStream* s) {
    std::string out(s->size, '\0');
    EXPECT_EQ(bag.Read(s, out.data(), int(out.size())), 1);
    return out;
}

// An archive of three members written by the packer into a temporary folder.
class BagTest : public ::testing::Test {
  protected:
    // The names are added out of order; the packer has to sort them, since Open refuses a
    // directory whose names do not ascend. The empty a.wav gives a member without data. A failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        BagPacker packer;
        ASSERT_TRUE(packer.Add("pawn.bmp", Bytes("PAWN-DATA")));
        ASSERT_TRUE(packer.Add("King.BMP", Bytes("king")));
        ASSERT_TRUE(packer.Add("a.wav", Bytes("")));
        ASSERT_TRUE(packer.Write(Path().c_str()));
    }
    std::string Path() const { return dir.Path("set.bag"); }

    // Declared before bag and so destroyed after it: the archive object goes before the folder
    // that holds its file.
    TempFolder dir;
    BagArchive bag;
};

TEST_F(BagTest, PackedMembersReadBackWhateverTheirCase) {
    ASSERT_EQ(bag.Open(Path().c_str(), 4, 1), 1);
    EXPECT_EQ(bag.GetEntryCount(), 4);  // three members and the end marker
    EXPECT_TRUE(bag.IsOpenedBy(1));
    EXPECT_FALSE(bag.IsOpenedBy(0));
    for (const char* name : {"pawn.bmp", "PAWN.BMP", "Pawn.Bmp"}) {
        SCOPED_TRACE(name);
        BagStream* s = bag.OpenMember(name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ReadAll(bag, s), "PAWN-DATA");
        EXPECT_EQ(bag.CloseMember(s), 1);
    }
    BagStream* king = bag.OpenMember("king.bmp");
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(ReadAll(bag, king), "king");
    BagStream* empty = bag.OpenMember("A.WAV");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
    // Two of the four streams are taken at this point, so a null result comes from the name and
    // not from a lack of slots. A mere prefix (pawn.bm) or a longer name (pawn.bmpx) must not
    // match.
    for (const char* missing : {"", "queen.bmp", "pawn.bm", "pawn.bmpx", "averyverylongname.bmp"})
        EXPECT_EQ(bag.OpenMember(missing), nullptr) << missing;
    EXPECT_EQ(bag.OpenMember(nullptr), nullptr);
    bag.Close();
    EXPECT_FALSE(bag.IsOpen());
    EXPECT_EQ(bag.OpenMember("pawn.bmp"), nullptr);
}

TEST_F(BagTest, OneMemberArchiveHasTheEndMarkerAsSecondEntry) {
    BagPacker one;
    ASSERT_TRUE(one.Add("only.bmp", Bytes("12345")));
    const std::vector<BYTE> image = one.Build();
    // The member starts at 4 + 2 * 17 = 38 and has 5 bytes, so the marker's offset is 43, the size
    // of the whole image. A member's length is the distance to the next entry's offset, which is
    // why the last member needs the marker.
    DWORD n, first, marker;
    std::memcpy(&n, image.data(), 4);
    std::memcpy(&first, image.data() + 4, 4);
    std::memcpy(&marker, image.data() + 4 + 17, 4);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(first, 4u + 2 * 17);
    EXPECT_EQ(marker - first, 5u);
    EXPECT_EQ(marker, image.size());
}

TEST_F(BagTest, SlotsRunOutAndAreReused) {
    ASSERT_EQ(bag.Open(Path().c_str(), 2, 1), 1);
    BagStream* a = bag.OpenMember("pawn.bmp");
    BagStream* b = bag.OpenMember("pawn.bmp");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both streams are taken, though by the same member: the limit counts open streams, not
    // distinct members.
    EXPECT_EQ(bag.OpenMember("king.bmp"), nullptr);
    EXPECT_EQ(bag.CloseMember(a), 1);
    EXPECT_EQ(bag.CloseMember(a), 0);  // no longer in use
    EXPECT_EQ(bag.CloseMember(nullptr), 0);
    // The freed slot is handed out again, so a pointer kept after CloseMember can come to stand
    // for another member.
    EXPECT_EQ(bag.OpenMember("king.bmp"), a);
    BagStream foreign{1, 0, 0, nullptr};
    EXPECT_EQ(bag.CloseMember(&foreign), 0);
    EXPECT_EQ(bag.Read(&foreign, nullptr, 0), 0);
}

TEST_F(BagTest, ReadsAreAllOrNothingAndSeeksStayInsideTheMember) {
    ASSERT_EQ(bag.Open(Path().c_str(), 2, 1), 1);
    BagStream* s = bag.OpenMember("pawn.bmp");  // 9 bytes, followed by the next member
    ASSERT_NE(s, nullptr);
    char buf[16] = {};
    EXPECT_EQ(bag.Read(s, buf, 4), 1);
    EXPECT_EQ(bag.Tell(s), 4);
    EXPECT_EQ(bag.Read(s, buf, 6), 0);  // one byte more than is left
    EXPECT_EQ(bag.Tell(s), 4);
    EXPECT_EQ(bag.Read(s, buf, -1), 0);
    EXPECT_EQ(bag.Read(s, buf, 5), 1);
    EXPECT_EQ(std::string(buf, 5), "-DATA");
    EXPECT_EQ(bag.Read(s, buf, 0), 1);
    EXPECT_EQ(bag.Read(s, nullptr, 0), 1) << "reading nothing into nothing is no fault";

    struct Case {
        LONG offset;
        int origin;
        int ok;
        LONG tell;  // after the seek (unchanged on failure)
    };
    // Each row starts from the position the row before left, the first from 9. Origin 0 counts
    // from the start, 1 from the current position and 2 backwards from the end, so {1, 2} gives 9
    // - 1 = 8. Position 9 is reached through {0, 2}, while {9, 0} and, from 0, {9, 1} fail. Going
    // back all 9 bytes from the end fails too, as does the unknown origin 3.
    const Case cases[] = {
        {0, 0, 1, 0},  {8, 0, 1, 8},  {9, 0, 0, 8}, {-1, 0, 0, 8}, {-8, 1, 1, 0},
        {-1, 1, 0, 0}, {9, 1, 0, 0},  {3, 1, 1, 3}, {0, 2, 1, 9},  {9, 2, 0, 9},
        {1, 2, 1, 8},  {-1, 2, 0, 8}, {0, 3, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(bag.Seek(s, c.offset, c.origin), c.ok);
        EXPECT_EQ(bag.Tell(s), c.tell);
    }
    ASSERT_EQ(bag.Seek(s, 0, 2), 1);
    EXPECT_EQ(bag.Read(s, buf, 1), 0);  // at the end nothing is left
    EXPECT_EQ(bag.Tell(nullptr), -1);
}

TEST_F(BagTest, LockedRangesKeepTheArchiveOpen) {
    ASSERT_EQ(bag.Open(Path().c_str(), 2, 1), 1);
    BagStream* s = bag.OpenMember("pawn.bmp");
    EXPECT_EQ(bag.LockRange(s, 0, 10), nullptr);  // past the member
    EXPECT_EQ(bag.LockRange(s, -1, 1), nullptr);  // before it
    const BYTE* p = bag.LockRange(s, 5, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "DATA", 4), 0);
    // Close has no effect while a range is locked, so the pointer p stays usable until
    // UnlockRange. The lock is released once; a second unlock finds nothing.
    bag.Close();
    EXPECT_TRUE(bag.IsOpen());
    EXPECT_EQ(bag.UnlockRange(s, 5, 4), 1);
    EXPECT_EQ(bag.UnlockRange(s, 5, 4), 0);
    bag.Close();
    EXPECT_FALSE(bag.IsOpen());
}

TEST_F(BagTest, OpeningFolderForms) {
    // Only the install folder holds the file, so the result shows which folder a call used: a null
    // folder and selector 0 end up there, selector 1 goes to the data folder.
    media::SetInstallFolder(dir.Folder());
    media::SetDataFolder("/nonexistent/");
    EXPECT_EQ(bag.OpenInFolder(nullptr, "SET.BAG", 2, 1), 1);
    EXPECT_EQ(bag.OpenInFolder(dir.Folder().c_str(), "set.bag", 2, 1), 1);
    EXPECT_EQ(bag.OpenInDataFolder(0, "set.bag", 2, 0), 1);
    EXPECT_TRUE(bag.IsOpenedBy(0));
    // A failed open also leaves the archive closed that was open before the call.
    EXPECT_EQ(bag.OpenInDataFolder(1, "set.bag", 2, 0), 0);
    EXPECT_FALSE(bag.IsOpen());
    EXPECT_EQ(bag.OpenJoined("ignored", dir.Folder().c_str(), "set.bag", 2, 1), 1);
    // A path that does not fit the 260-character buffer is refused, not cut.
    const std::string longFolder = dir.Folder() + std::string(300, 'x') + "/";
    EXPECT_EQ(bag.OpenJoined(nullptr, longFolder.c_str(), "set.bag", 2, 1), 0);
    EXPECT_EQ(bag.Open(dir.Path("missing.bag").c_str(), 2, 1), 0);
    EXPECT_FALSE(bag.IsOpen());
    EXPECT_EQ(bag.OpenMember("pawn.bmp"), nullptr);
}

TEST(BagPacker, RefusesNamesTheFormatCannotHold) {
    BagPacker p;
    EXPECT_FALSE(p.Add("", {}));
    EXPECT_FALSE(p.Add("thirteen.bmpx", {}));
    EXPECT_FALSE(p.Add(std::string(12, '\xff'), {}));  // the end marker's name
    EXPECT_TRUE(p.Add("twelve12.bmp", {1}));
    EXPECT_TRUE(p.Add("TWELVE12.BMP", {2, 3}));  // the same member under another case
    // The second Add replaced the first: one member and the marker make two entries, followed by
    // the 2 bytes {2, 3}.
    EXPECT_EQ(p.Build().size(), 4u + 2 * 17 + 2);
}

// Damaged archives: each is refused at Open, so nothing later can read outside the file.
TEST(BagArchiveInput, DamagedDirectoriesAreRefused) {
    TempFolder dir;
    BagPacker packer;
    packer.Add("a.bmp", Bytes("AAAA"));
    packer.Add("b.bmp", Bytes("BBBB"));
    const std::vector<BYTE> good = packer.Build();  // N = 3, data at 55..62, end 63
    // Overwrites bytes in a copy without lengthening it, so the patch must end within the 63
    // bytes. Entry i has its offset at 4 + 17 * i and its name 4 bytes further on.
    auto patched = [&](std::size_t at, std::vector<BYTE> bytes) {
        std::vector<BYTE> image = good;
        std::memcpy(image.data() + at, bytes.data(), bytes.size());
        return image;
    };
    auto u32 = [](DWORD v) {
        return std::vector<BYTE>{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    };
    struct Case {
        const char* name;
        std::vector<BYTE> image;
    };
    // Four entries would need 4 + 4 * 17 = 72 bytes, more than the 63 there are. Offset 54 for the
    // second member lies below the first one's 55. A first member named c.bmp sorts after b.bmp,
    // and A.bmp repeats a.bmp because case does not count. Thirteen letters fill the name field
    // and leave no room for a zero. Without its last byte the file has 62, short of the marker's
    // 63.
    const Case cases[] = {
        {"empty file", {}},
        {"count only partly there", {3, 0}},
        {"no entries at all", u32(0)},
        {"count past the file", patched(0, u32(4))},
        {"huge count", patched(0, u32(0xFFFFFFFF))},
        {"member offset past the file", patched(4, u32(1000))},
        {"member offset inside the directory", patched(4, u32(10))},
        {"end marker past the file", patched(4 + 2 * 17, u32(64))},
        {"offsets running backwards", patched(4 + 17, u32(54))},
        {"names out of order", patched(8, Bytes("c"))},
        {"duplicate names", patched(8 + 17, Bytes("A"))},
        {"end marker sorting before a member", patched(8 + 2 * 17, Bytes("a.bmo\0"))},
        {"unterminated name", patched(8, Bytes("aaaaaaaaaaaaa"))},
        {"cut inside the directory", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"cut inside the data", std::vector<BYTE>(good.begin(), good.end() - 1)},
    };
    BagArchive bag;
    dir.Write("good.bag", good);
    // Shows that the unpatched image is accepted, and leaves an archive open that the first
    // refusal has to drop.
    ASSERT_EQ(bag.Open(dir.Path("good.bag").c_str(), 2, 1), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.bag", c.image);
        EXPECT_EQ(bag.Open(dir.Path("bad.bag").c_str(), 2, 1), 0);
        EXPECT_FALSE(bag.IsOpen());
        EXPECT_EQ(bag.OpenMember("a.bmp"), nullptr);
    }
}

TEST(BagArchiveInput, TheEndMarkerIsNoMember) {
    TempFolder dir;
    BagPacker packer;
    packer.Add("a.bmp", Bytes("AAAA"));
    std::vector<BYTE> image = packer.Build();
    // The marker is the second entry, so its name lies at 4 + 17 + 4 = 25. The name zzz still
    // sorts after a.bmp and Open accepts it: the last entry is the marker by its position, not by
    // its name.
    std::memcpy(image.data() + 4 + 17 + 4, "zzz\0\0\0\0\0\0\0\0\0\0", 13);
    dir.Write("marker.bag", image);
    BagArchive bag;
    ASSERT_EQ(bag.Open(dir.Path("marker.bag").c_str(), 2, 1), 1);
    EXPECT_EQ(bag.OpenMember("zzz"), nullptr);
    EXPECT_NE(bag.OpenMember("a.bmp"), nullptr);
}

}  // namespace
