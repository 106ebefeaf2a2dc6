#pragma once

#include <QListWidget>

namespace vexa {

// A list whose colours and background the owner sets: unselected lines on the background colour,
// selected lines in the selected colours, every line 20 pixels high in the list's own font. It scrolls
// sideways as far as its widest line and one average character more. It ignores
// the keyboard, and an owner can forbid selecting: a line the user clicks is then not selected, while
// the owner can still select lines itself.
class CListBoxEx : public QListWidget {
public:
    static constexpr int ITEM_HEIGHT = 20;
    // Text of the lines of a disabled list.
    static constexpr quint32 DISABLED_ITEM_TEXT_COLOR = 0xA0A0A0;
    // Background of a disabled list.
    static constexpr quint32 DISABLED_BACKGROUND_COLOR = 0xC8D0D4;

    explicit CListBoxEx(QWidget* parent);

    // Appends a line; returns its index.
    int AddString(const QString& text);
    // Inserts a line at `index` (at the end when negative or past the end); returns its index.
    int InsertString(int index, const QString& text);

    void SetSelectionAllowed(bool allowed) { m_selectionAllowed = allowed; }
    bool selectionAllowed() const { return m_selectionAllowed; }

    // Colours in the 0x00BBGGRR form.
    void SetTextColor(quint32 colour);
    void SetSelectedTextColor(quint32 colour);
    void SetSelectedBackgroundColor(quint32 colour);
    void SetBackgroundColor(quint32 colour);

    QColor textColor() const { return m_textColour; }
    QColor selectedTextColor() const { return m_selectedTextColour; }
    QColor selectedBackgroundColor() const { return m_selectedBackground; }
    QColor backgroundColor() const { return m_background; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyBackground();

    bool m_selectionAllowed = true;
    QColor m_textColour;
    QColor m_selectedTextColour;
    QColor m_selectedBackground;
    QColor m_background;
};

} // namespace vexa
