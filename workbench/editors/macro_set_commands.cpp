// The macro editor's editing commands: UP, DOWN, COPY, ADDDELAY, SELECT, SELDELAY and DELETE act on the
// lines selected in the list, which stand one to one for the events of the working copy.

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/editors/macro_set_dlg.h"

namespace vexa {

// Returns false when the sender is none of the editing buttons, so that command() can go on to the
// settings and the mouse pictures. The selection is read first because applyEdit() rebuilds the
// list and with it the selected state.
bool CMacroSetDlg::editingCommand(QWidget* sender) {
    const std::vector<int> selection = selectedLines();
    if (sender == m_tools[UP]) {
        applyEdit(m_editing.up(selection));
    } else if (sender == m_tools[DOWN]) {
        applyEdit(m_editing.down(selection));
    } else if (sender == m_tools[COPY]) {
        applyEdit(m_editing.copy(selection));
    } else if (sender == m_tools[ADD_DELAY]) {
        applyEdit(m_editing.addDelay(selection));
    } else if (sender == m_tools[SELECT]) {
        applyEdit(m_editing.selectAll());
    } else if (sender == m_tools[SEL_DELAY]) {
        applyEdit(m_editing.selectPauses(selection));
    } else if (sender == m_tools[DELETE]) {
        applyEdit(m_editing.remove(selection));
    } else {
        return false;
    }
    return true;
}

// Walks the list from the top, so the result is ascending without duplicates, as the moves, the
// deletion and the binary search in MacroEditing need.
std::vector<int> CMacroSetDlg::selectedLines() const {
    std::vector<int> lines;
    for (int line = 0; line < m_list->count(); ++line) {
        if (m_list->item(line)->isSelected()) {
            lines.push_back(line);
        }
    }
    return lines;
}

void CMacroSetDlg::applyEdit(const MacroEditResult& result) {
    rebuildList(result.selection);
    warn(result.warning);
}

// Builds all lines anew from the working copy, so line numbers and event indexes agree again after
// any edit. Clearing drops the selection, which is why it is passed in; numbers outside the new
// list are skipped.
void CMacroSetDlg::rebuildList(const std::vector<int>& selection) {
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    for (int index = 0; index < m_editing.count(); ++index) {
        m_list->AddString(QString::fromStdU16String(macroEventLine(m_editing.event(index))));
    }
    for (int line : selection) {
        if (line >= 0 && line < m_list->count()) {
            m_list->item(line)->setSelected(true);
        }
    }
    m_list->setUpdatesEnabled(true);
}

} // namespace vexa
