#pragma once

#include <QLabel>

namespace vexa {
namespace platform {
class Shell;
}

// A text that acts as a web link: drawn in the link colour, recoloured (and, by its underline mode,
// underlined) while the pointer is over it, with a hand cursor and the address as its tooltip. A click
// opens the address through the desktop shell; a link that opened is shown as visited, one that could
// not be opened beeps and says why in a message box.
class CHyperLink : public QLabel {
public:
    // Underline modes.
    static constexpr int UNDERLINE_HOVER = -1;
    static constexpr int UNDERLINE_NONE = 0;
    static constexpr int UNDERLINE_ALWAYS = 1;

    CHyperLink(QWidget* parent, platform::Shell& shell);

    // The address to open; an empty address opens the text. A link without text shows its address.
    void SetURL(const QString& address);
    QString GetURL() const;
    // Shows `text` and fits the window to it.
    void SetText(const QString& text);
    // Colours in the 0x00BBGGRR form.
    void SetColours(quint32 link, quint32 visited, quint32 hover);
    void SetUnderline(int mode);
    void SetVisited(bool visited);
    // Sizes the window to its text, keeping the edge (or the centre) its alignment names.
    void SetAutoSize(bool fitToText);

    bool visited() const { return m_visited; }
    bool over() const { return m_over; }
    bool underlined() const;
    quint32 currentTextColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOver(bool over);
    void open();
    void fitToText();
    QFont shownFont() const;

    platform::Shell& m_shell;
    QString m_address;
    quint32 m_linkColour = 0xEE0000;
    quint32 m_visitedColour = 0x8B1A55;
    quint32 m_hoverColour = 0x0000FF;
    int m_underline = UNDERLINE_HOVER;
    bool m_fitToText = true;
    bool m_over = false;
    bool m_visited = false;
};

} // namespace vexa
