// Further control services of dialogs: list boxes with several selected items, characters an
// edit refuses (typed or pasted), the text limit of an editable drop-down list, and the folder
// picker.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDialog;

namespace torvi::ui {

// The selected items of a list box in ascending order, at most maxItems of them.
std::vector<int> GetListSelItems(const CDialog& dialog, int id, int maxItems);
// Selects or deselects one item (a list box with LBS_EXTENDEDSEL keeps the others).
void SetListSel(CDialog& dialog, int id, int index, bool select);
// No item selected and no current item; sends no notice.
void ClearListSelection(CDialog& dialog, int id);

// The index of the item of a drop-down list or list box whose text is text (exactly), -1 if none.
int FindStringExact(const CDialog& dialog, int id, const std::string& text);

// The edit (or editable drop-down list) refuses any text holding one of chars.
void SetRefusedCharacters(CDialog& dialog, int id, const std::string& chars);
// The longest text the field of an editable drop-down list takes.
void LimitComboText(CDialog& dialog, int id, int chars);

// The folder picker: a folder tree starting at the root (by default the file system's), its
// title, an editable path field; only an existing folder can be chosen. True with the chosen
// folder, false when cancelled.
bool BrowseForFolder(CDialog* parent, const std::string& title, std::string& folder, const std::string& root = "/");
// Answers in place of the picker (tests): gets the title, gives the folder; returns the previous
// hook, an empty one restores the picker.
using FolderPickerHook = std::function<bool(const std::string& title, std::string& folder)>;
FolderPickerHook SetFolderPickerHook(FolderPickerHook hook);

}  // namespace torvi::ui
