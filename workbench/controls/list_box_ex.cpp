/*
 * Draws a list in colours its owner chooses and limits what the user can do with it. The list
 * holds the colours, and its delegate reads them back at each paint, so a setter only has to store
 * the value and request a repaint. The viewport's own background is kept in its palette instead,
 * which applyBackground() renews when the background colour or the enabled state changes.
 */
#include "workbench/controls/list_box_ex.h"

#include "workbench/controls/skin_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vexa {
namespace {

// Draws every line the way the list's owner coloured it.
class ListBoxExDelegate : public QStyledItemDelegate {
public:
    // The list is also the Qt parent, so it deletes the delegate and the reference held here does
    // not outlive it.
    explicit ListBoxExDelegate(CListBoxEx& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // A line fills the whole width of the list, however short its text.
        QRect line = option.rect;
        // right() is the last pixel inside, so a viewport 200 wide ends at 199. A line already
        // wider than that, in a list that scrolls sideways, keeps its own right edge.
        line.setRight(std::max(line.right(), m_list.viewport()->width() - 1));
        painter->fillRect(line, selected ? m_list.selectedBackgroundColor() : m_list.backgroundColor());
        QColor text = selected ? m_list.selectedTextColor() : m_list.textColor();
        // Comes after the choice by selection, so the disabled text colour also replaces that of a
        // selected line.
        if (!m_list.isEnabled()) {
            text = colorFromColorRef(CListBoxEx::DISABLED_ITEM_TEXT_COLOR);
        }
        painter->setPen(text);
        painter->setFont(m_list.font());
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // Uses the same font as paint(), so the sideways scroll range matches the text as drawn.
        const QFontMetrics metrics(m_list.font());
        return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + metrics.averageCharWidth(),
                CListBoxEx::ITEM_HEIGHT};
    }

private:
    CListBoxEx& m_list;
};

} // namespace

// The starting colours come from the palette's Active group, so they are the same whether or not
// the window is active at the time.
CListBoxEx::CListBoxEx(QWidget* parent)
    : QListWidget(parent), m_textColour(palette().color(QPalette::Active, QPalette::Text)),
      m_selectedTextColour(palette().color(QPalette::Active, QPalette::HighlightedText)),
      m_selectedBackground(palette().color(QPalette::Active, QPalette::Highlight)),
      m_background(palette().color(QPalette::Active, QPalette::Base)) {
    setItemDelegate(new ListBoxExDelegate(*this));
    setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 14, 300));
    setFrameShape(QFrame::NoFrame);
    applyBackground();
}

int CListBoxEx::AddString(const QString& text) {
    addItem(text);
    return count() - 1;
}

int CListBoxEx::InsertString(int index, const QString& text) {
    // An index equal to the count is a plain append. In a list of three lines, 3, 4 and -1 all
    // insert at 3, and 3 is returned.
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, text);
    return at;
}

void CListBoxEx::SetTextColor(quint32 colour) {
    m_textColour = colorFromColorRef(colour);
    // The lines are painted on the viewport, so that is the widget to refresh.
    viewport()->update();
}

void CListBoxEx::SetSelectedTextColor(quint32 colour) {
    m_selectedTextColour = colorFromColorRef(colour);
    viewport()->update();
}

void CListBoxEx::SetSelectedBackgroundColor(quint32 colour) {
    m_selectedBackground = colorFromColorRef(colour);
    viewport()->update();
}

void CListBoxEx::SetBackgroundColor(quint32 colour) {
    m_background = colorFromColorRef(colour);
    applyBackground();
}

// Qt passes the event along for mouse input, but none when code calls setCurrentIndex(), so a null
// event marks a change made by the program.
QItemSelectionModel::SelectionFlags CListBoxEx::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // A selection the user makes is refused; the owner's own selecting goes through the model directly.
    if (!m_selectionAllowed && event != nullptr) {
        return QItemSelectionModel::NoUpdate;
    }
    return QListWidget::selectionCommand(index, event);
}

void CListBoxEx::keyPressEvent(QKeyEvent* event) {
    // Skipping the base class keeps arrow keys and type-ahead search from moving the current line,
    // and accepting the event keeps it from going on to the parent.
    event->accept();
}

void CListBoxEx::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void CListBoxEx::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        applyBackground();
    }
    QListWidget::changeEvent(event);
}

void CListBoxEx::applyBackground() {
    // m_background itself is left alone while the list is disabled, so enabling it again brings
    // the owner's colour back.
    const QColor background = isEnabled() ? m_background : colorFromColorRef(DISABLED_BACKGROUND_COLOR);
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

} // namespace vexa
