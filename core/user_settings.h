// The user's settings ("user.cfg", 23 little-endian i32 values, 92 bytes) and the placement of
// the document windows ("winpos.cfg", eight 20-byte records), both raw files in the install
// folder; the figurine font; the default opponent copies; the uncalled registry helper.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/install_paths.h"
#include "platform/win/types.h"

class CWnd;
class CWinApp;

namespace win {
class Profile;
}

namespace core {

// One document window's normal rectangle and show command, as stored in "winpos.cfg".
struct WindowRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t showCmd = 0;

    static constexpr size_t kBytes = 20;
    void Write(uint8_t* out) const;  // kBytes, little-endian
    friend bool operator==(const WindowRecord&, const WindowRecord&) = default;
};
static_assert(sizeof(WindowRecord) == WindowRecord::kBytes);

// Which window keeps which record; 4, 5 and 7 are not used.
enum WindowRecordIndex : int {
    kRecordMoveList = 0,
    kRecordVarList = 1,
    kRecordBoard = 2,
    kRecordClock = 3,
    kRecordCaptures = 6,
};

// The indexes of the settings values.
enum SettingIndex : int {
    kSetClockSource = 0,
    kSetBoardKind = 1,
    kSetSoundEffects = 2,
    kSetMusic = 3,
    kSetSpeech = 4,
    kSetFlagFallSound = 5,
    kSetClockRunning = 6,
    kSetAnimateMoves = 7,
    kSetCheckNotice = 8,
    kSetExplanations = 9,
    kSetWhiteStartTime = 10,
    kSetBlackStartTime = 11,
    kSetPeriod1Time = 12,
    kSetPeriod2Time = 13,
    kSetPeriod3Time = 14,
    kSetIncrement = 15,
    kSetPeriod1Moves = 16,
    kSetPeriod2Moves = 17,
    kSetTimeExpiredBox = 18,
    kSetIntroChoice = 19,
    kSetStartMarker = 20,
    kSetClockMode = 21,
    kSetPaletteWarning = 22,
};

class UserSettings {
  public:
    static constexpr int kValueCount = 23;
    static constexpr size_t kSettingsBytes = kValueCount * 4;  // "user.cfg"
    static constexpr int kWindowCount = 8;
    static constexpr size_t kWindowBytes = kWindowCount * WindowRecord::kBytes;  // "winpos.cfg"

    // Reads "user.cfg" and "winpos.cfg" from the install folder, creating either when missing.
    // A short file sets only the whole values it holds (the rest stay as they were); bytes past
    // the record are ignored. Errors are not reported.
    void Load(const std::string& installFolder);
    // Writes both files back, first making each writable. FALSE when either write failed (the
    // program does not report it).
    BOOL Save(const std::string& installFolder) const;
    // A full set of defaults; nothing in the program calls it.
    void SetDefaults();

    // The record's bytes as stored, and the reading of stored bytes (whole values only).
    std::array<uint8_t, kSettingsBytes> SettingsBytes() const;
    std::array<uint8_t, kWindowBytes> WindowBytes() const;
    void ReadSettingsBytes(const uint8_t* bytes, size_t count);
    void ReadWindowBytes(const uint8_t* bytes, size_t count);

    int32_t& operator[](int index) { return values[index]; }
    int32_t operator[](int index) const { return values[index]; }

    int32_t values[kValueCount] = {};
    WindowRecord windows[kWindowCount];
    // Not stored: the two engine-option words, 0 at start.
    int32_t engineOptions[2] = {};
};

// Fills `record` from the window's placement (its normal rectangle and show command).
BOOL GetWindowRecord(const CWnd* window, WindowRecord* record);

// The application's registry key and the length of its recent-file list.
constexpr const char* kRegistryKey = "Kestrix";
constexpr UINT kRecentFileCount = 4;
// Sets the registry key (where the profile lives) and loads the recent-file list.
void SetUpAppProfile(CWinApp* app);

// Copies the data folder's default opponent trees into the install folder as "white.gam" and
// "black.gam". Always succeeds: a failed copy has shown its message.
BOOL CopyDefaultOpponents(const AppPaths& paths);

// The figurine font "Kestrix__.fon": from the install folder, else the data folder, else
// "Could not load font!". The result is kept in the font-added flag.
constexpr const char* kFontFile = "Kestrix__.fon";
BOOL AddFont(const AppPaths& paths);
// Removes the font when it was added, else shows "Could not remove font!".
void RemoveFont();
bool FontAdded();

// Is the system using small fonts (horizontal dialog base unit 8)? Dialogs and pictures pick
// their layout by it.
BOOL IsSmallFonts();

// A key of the current user's hive with DWORD, string and binary values, closed when the
// object goes. Nothing in the program creates one.
class RegistryKey {
  public:
    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Creates the key `path` ("Software\Kestrix\Window") or opens it when it exists.
    BOOL Create(const char* path);
    void Close();
    bool IsOpen() const { return m_store != nullptr; }
    const std::string& Path() const { return m_path; }

    BOOL SetDword(const char* name, DWORD value);
    BOOL QueryDword(const char* name, DWORD* value) const;
    BOOL SetString(const char* name, const char* value);
    BOOL QueryString(const char* name, std::string* value) const;
    BOOL SetBinary(const char* name, const void* data, UINT bytes);
    BOOL QueryBinary(const char* name, std::string* data) const;

    // A rectangle as the values "Left", "Top", "Right" and "Bottom".
    BOOL SaveWindowRect(const RECT& rect);
    BOOL LoadWindowRect(RECT* rect) const;

  private:
    std::unique_ptr<win::Profile> m_store;
    std::string m_path;
};

}  // namespace core
