#pragma once

#include "workbench/controls/window_drag.h"
#include "workbench/dialogs/about_links.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/dialogs/skinned_dialog.h"

namespace vexa {

class CHyperLink;

namespace platform {
class Shell;
}

// The About box: a picture, the version, support, forum and copyright lines, links to the maker's web
// site and forum, and two buttons. OK ends it with 1, the close button with 2. It stands in the middle
// of the screen, and a drag anywhere on its own surface moves it.
// Children: "ok", "close", "supportLink", "forumLink".
class CAboutDlg : public SkinnedDialog {
public:
    CAboutDlg(QWidget* parent, platform::Shell& shell, AboutLinks links, TextSource texts = languageFileTexts());

protected:
    void createWindow() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CHyperLink* addLink(const QRect& area, const QString& address, const QString& name);

    platform::Shell& m_shell;
    AboutLinks m_links;
    TextSource m_texts;
    WindowDrag m_drag{*this};
    QImage m_normal;
};

} // namespace vexa
