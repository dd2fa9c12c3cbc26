// The piece-set lineup: a picture dialog whose background lists the eleven 3-D piece sets in
// name boxes; a click on a name shows that set's picture and description and speaks its name;
// the board properties page then asks which set was chosen. And a picture dialog of twelve
// piece sprites in two rows (nothing in the program opens it).
#pragma once

#include <string>

#include "media/osb_dlg.h"
#include "platform/afx/controls.h"

class CLineupDlg : public CPictureDlg {
  public:
    static constexpr UINT kTemplate = 218;
    static constexpr UINT kDescriptionBox = 1165;

    explicit CLineupDlg(UINT templateId = kTemplate);
    ~CLineupDlg() override;

    // The set the dialog opens on (its two-letter code): its picture is the background and its
    // row the selection, so closing without a click answers the same set.
    void SelectPieceSet(const char* code);
    // The index in the 3-D style list of the selected row's set.
    int GetSetIndex() const;
    int GetSelectedRow() const { return m_selectedRow; }
    const std::string& GetSetName() const { return m_setName; }
    const std::string& GetSetCode() const { return m_setCode; }
    // Shows the row's set: picture, description, name and its clip; what a click on its box
    // does.
    void ShowRow(int row);
    // Loads "<name>" of the data folder into the description box (margins 10, every line
    // ended by "\r\n"); "Unable to open file" / "Error" when it cannot be opened.
    void LoadDescription(const std::string& name);

    BOOL OnInitDialog() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnDestroy() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;

  private:
    void OnNothing() {}
    CEdit* Description() const;

    int m_selectedRow = 0;
    std::string m_setName;
    std::string m_setCode;
};

class CPieceSetPictureDlg : public CPictureDlg {
  public:
    explicit CPieceSetPictureDlg(UINT templateId);
    ~CPieceSetPictureDlg() override;

    void SetTitle(const char* title);
    void SetFolder(const char* folder);
    void SetArchive(const char* archive);
    // Names 0..2; name 0 is the background picture of the archive.
    void SetName(int index, const char* name);
    // The picture of sprite `index` (0..5) of row `row` (0 or 1).
    void SetPicture(int row, int index, const char* name);

    BOOL OnInitDialog() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;

  private:
    std::string m_title;
    char m_folder[100] = {};
    char m_archive[14] = {};
    char m_names[3][14] = {};
    char m_pictures[2][6][14] = {};
};
