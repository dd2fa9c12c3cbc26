// Wave clips of the sound archives, read as the sound system reads them: the member of an
// archive in the data folder, its format and its samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "media/wave_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool folder = (media::SetDataFolder(fuzz::Folder()), true);
    (void)folder;
    BagPacker packer;
    packer.Add("2000.wav", std::vector<BYTE>(data, data + size));
    fuzz::Check(packer.Write((fuzz::Folder() + "snd2.bag").c_str()), "no archive written");
    CWaveData wave;
    if (!wave.LoadFromBag("2000.wav"))
        return 0;
    WAVEFORMATEX format;
    wave.ReadFormat(&format);
    const DWORD bytes = wave.GetDataSize();
    BYTE part[64];
    void* into = part;
    fuzz::Check(wave.ReadData(&into, sizeof part) <= sizeof part, "a read past its buffer");
    void* whole = nullptr;
    fuzz::Check(wave.ReadData(&whole, 0) <= bytes, "a read past the data chunk");
    std::free(whole);
    return 0;
}
