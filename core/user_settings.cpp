/*
 * Moves the settings and window placements between memory and two flat files of little-endian
 * 32-bit words. Load hands on the number of bytes really read, so only words present in a file
 * replace values; Save builds the same layout in the other direction. The font functions share one
 * flag that records whether there is a font to remove. RegistryKey wraps a profile store, and its
 * value methods fail until Create has succeeded.
 */
#include "core/user_settings.h"

#include <vector>

#include "core/file_utils.h"
#include "core/settings_hooks.h"
#include "platform/gdi/font_resource.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/profile.h"

namespace core {
namespace {

void PutLe32(uint8_t* out, int32_t value) {
    // Shifting the unsigned form gives the same bytes for negative values on any machine: -2 is
    // stored as FE FF FF FF.
    uint32_t v = uint32_t(value);
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

int32_t GetLe32(const uint8_t* in) {
    // Each byte is widened before its shift; as a plain int, a top byte of 80 hex or more would
    // not fit when shifted by 24.
    return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 |
                   uint32_t(in[3]) << 24);
}

// Up to `size` bytes of the file at the front of `buffer`; the count read. The file is
// opened for reading and writing and made when missing, so the settings files exist after the
// first start; a read-only copy is still read.
size_t ReadRecordFile(const std::string& path, uint8_t* buffer, size_t size) {
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD got = 0;
    // A failed read counts as no bytes, so the caller keeps its values and never decodes the
    // unfilled buffer.
    if (!ReadFile(file, buffer, DWORD(size), &got, nullptr))
        got = 0;
    CloseHandle(file);
    return got;
}

// The attributes are reset first because a read-only file could not be opened for writing. Opening
// does not shorten an existing file, so an older, longer one keeps its tail, which the reader
// never asks for. A short write counts as failure.
BOOL WriteRecordFile(const std::string& path, const uint8_t* bytes, size_t size) {
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes, DWORD(size), &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

// Set by AddFont and cleared by RemoveFont; it lasts as long as the process.
bool fontAdded = false;

}  // namespace

// The field order here is the file format and must match the pointer table in ReadWindowBytes.
void WindowRecord::Write(uint8_t* out) const {
    PutLe32(out, left);
    PutLe32(out + 4, top);
    PutLe32(out + 8, right);
    PutLe32(out + 12, bottom);
    PutLe32(out + 16, showCmd);
}

std::array<uint8_t, UserSettings::kSettingsBytes> UserSettings::SettingsBytes() const {
    std::array<uint8_t, kSettingsBytes> bytes{};
    for (int i = 0; i < kValueCount; ++i)
        PutLe32(bytes.data() + 4 * i, values[i]);
    return bytes;
}

std::array<uint8_t, UserSettings::kWindowBytes> UserSettings::WindowBytes() const {
    std::array<uint8_t, kWindowBytes> bytes{};
    // Record i starts at byte 20 x i, so the clock's record 3 starts at byte 60.
    for (int i = 0; i < kWindowCount; ++i)
        windows[i].Write(bytes.data() + WindowRecord::kBytes * size_t(i));
    return bytes;
}

void UserSettings::ReadSettingsBytes(const uint8_t* bytes, size_t count) {
    // The cap protects the array from a long count, and the division drops a partial last word: 10
    // bytes set two values.
    size_t whole = std::min(count, kSettingsBytes) / 4;
    for (size_t i = 0; i < whole; ++i)
        values[i] = GetLe32(bytes + 4 * i);
}

void UserSettings::ReadWindowBytes(const uint8_t* bytes, size_t count) {
    size_t whole = std::min(count, kWindowBytes) / 4;
    for (size_t i = 0; i < whole; ++i) {
        // Words run through the records five at a time: word 17 is record 3, field 2, which is its
        // right edge.
        WindowRecord& r = windows[i / 5];
        int32_t* fields[5] = {&r.left, &r.top, &r.right, &r.bottom, &r.showCmd};
        *fields[i % 5] = GetLe32(bytes + 4 * i);
    }
}

// Each buffer starts uninitialized and is valid only up to the count returned with it. The file
// name is appended directly, so the folder must end with a separator.
void UserSettings::Load(const std::string& installFolder) {
    uint8_t settings[kSettingsBytes];
    ReadSettingsBytes(settings,
                      ReadRecordFile(installFolder + "user.cfg", settings, kSettingsBytes));
    uint8_t placement[kWindowBytes];
    ReadWindowBytes(placement,
                    ReadRecordFile(installFolder + "winpos.cfg", placement, kWindowBytes));
}

BOOL UserSettings::Save(const std::string& installFolder) const {
    auto settings = SettingsBytes();
    auto placement = WindowBytes();
    // Both writes finish before the results are combined, so a failure on the first file does not
    // stop the second from being saved.
    BOOL a = WriteRecordFile(installFolder + "user.cfg", settings.data(), settings.size());
    BOOL b = WriteRecordFile(installFolder + "winpos.cfg", placement.data(), placement.size());
    return a && b;
}

// The three groups together cover all 23 values; the window records and engine options are left
// alone.
void UserSettings::SetDefaults() {
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 21, 22})
        values[i] = 1;
    values[kSetIntroChoice] = 0;
    values[kSetStartMarker] = 0;
    values[kSetWhiteStartTime] = 180;
    values[kSetBlackStartTime] = 1800;
    values[kSetPeriod1Time] = 180;
    // Relies on the enum order: indexes 13 to 17 also take in the third period's time, the
    // increment and the first period's moves.
    for (int i = kSetPeriod2Time; i <= kSetPeriod2Moves; ++i)
        values[i] = 0;
}

BOOL CopyDefaultOpponents(const AppPaths& paths) {
    CopyDataFileToInstallDir(paths, paths.dataFolder.c_str(), "redizuzu\\acew.gam", "white.gam");
    CopyDataFileToInstallDir(paths, paths.dataFolder.c_str(), "redizuzu\\aceb.gam", "black.gam");
    return TRUE;
}

BOOL AddFont(const AppPaths& paths) {
    BOOL added = AddFontResource((paths.installFolder + kFontFile).c_str()) > 0;
    // The data folder is tried only when the install folder gave no font, and the message appears
    // only after both have failed.
    if (!added)
        added = AddFontResource((paths.dataFolder + kFontFile).c_str()) > 0;
    if (!added)
        SettingsMessageBox("Could not load font!", kBoxOk | kBoxIconInformation);
    // The font database tells every widget at once; the platform's broadcast has no work here.
    fontAdded = added;
    return added;
}

void RemoveFont() {
    if (fontAdded) {
        RemoveFontResource(kFontFile);
        // Clearing the flag makes a second call show the message and not remove the font again.
        fontAdded = false;
    } else {
        SettingsMessageBox("Could not remove font!", kBoxOk);
    }
}

bool FontAdded() {
    return fontAdded;
}

BOOL IsSmallFonts() {
    return LOWORD(DWORD(GetDialogBaseUnits())) == 8;
}

// ---- RegistryKey ---------------------------------------------------------------------------

RegistryKey::RegistryKey() = default;

RegistryKey::~RegistryKey() {
    Close();
}

BOOL RegistryKey::Create(const char* path) {
    // Closing first means that a call with a null or empty path leaves the key closed, not still
    // on its former path.
    Close();
    if (!path || !*path)
        return FALSE;
    m_store = std::make_unique<win::Profile>("HKEY_CURRENT_USER", "registry");
    m_path = path;
    return TRUE;
}

void RegistryKey::Close() {
    m_store.reset();
    m_path.clear();
}

// Values above 7FFFFFFF hex pass through int as negative numbers, and QueryDword's conversion back
// to DWORD restores them.
BOOL RegistryKey::SetDword(const char* name, DWORD value) {
    return m_store && m_store->WriteProfileInt(m_path.c_str(), name, int(value));
}

BOOL RegistryKey::QueryDword(const char* name, DWORD* value) const {
    std::vector<BYTE> raw;
    // The binary read only tests that the value exists: GetProfileInt gives 0 for a missing name,
    // which would look like a stored 0. On failure the caller's variable is unchanged.
    if (!m_store || !value || !m_store->GetProfileBinary(m_path.c_str(), name, &raw))
        return FALSE;
    *value = m_store->GetProfileInt(m_path.c_str(), name, 0);
    return TRUE;
}

BOOL RegistryKey::SetString(const char* name, const char* value) {
    return m_store && value && m_store->WriteProfileString(m_path.c_str(), name, value);
}

BOOL RegistryKey::QueryString(const char* name, std::string* value) const {
    std::vector<BYTE> raw;
    // The same existence test tells a missing string from a stored empty one.
    if (!m_store || !value || !m_store->GetProfileBinary(m_path.c_str(), name, &raw))
        return FALSE;
    *value = m_store->GetProfileString(m_path.c_str(), name, "");
    return TRUE;
}

BOOL RegistryKey::SetBinary(const char* name, const void* data, UINT bytes) {
    return m_store &&
           m_store->WriteProfileBinary(m_path.c_str(), name, static_cast<const BYTE*>(data), bytes);
}

BOOL RegistryKey::QueryBinary(const char* name, std::string* data) const {
    std::vector<BYTE> raw;
    if (!m_store || !data || !m_store->GetProfileBinary(m_path.c_str(), name, &raw))
        return FALSE;
    // The string serves as a byte container: it takes its length from the data, so zero bytes
    // inside are kept.
    data->assign(raw.begin(), raw.end());
    return TRUE;
}

BOOL RegistryKey::SaveWindowRect(const RECT& rect) {
    // The chain stops at the first failure, leaving the values before it already stored. Negative
    // coordinates survive the trip through DWORD: -8 comes back as -8 in LoadWindowRect.
    return SetDword("Left", DWORD(rect.left)) && SetDword("Top", DWORD(rect.top)) &&
           SetDword("Right", DWORD(rect.right)) && SetDword("Bottom", DWORD(rect.bottom));
}

BOOL RegistryKey::LoadWindowRect(RECT* rect) const {
    // All four values are collected before the rectangle is assigned, so a missing one leaves the
    // caller's rectangle untouched.
    DWORD v[4];
    if (!rect || !QueryDword("Left", &v[0]) || !QueryDword("Top", &v[1]) ||
        !QueryDword("Right", &v[2]) || !QueryDword("Bottom", &v[3]))
        return FALSE;
    *rect = RECT{LONG(v[0]), LONG(v[1]), LONG(v[2]), LONG(v[3])};
    return TRUE;
}

}  // namespace core
