#include "workbench/dialogs/switch_profile.h"

#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/dialogs/function_records.h"

#include <QPainter>

#include <algorithm>

namespace vexa {
namespace {

namespace P = layout::profile_switch;

constexpr int LAST_PROFILE = PROFILE_COUNT - 1;
constexpr int LAST_LAYER = LAYER_COUNT - 1;
const QColor BOX_FILL(90, 90, 90);

// Layers count from 0 while the picture names count from 1, so layer 2 takes picture 3. A number
// other than 1 or 2, negative ones included, falls back to the first picture.
QString backgroundFile(int currentLayer) {
    switch (currentLayer) {
    case 2:
        return QStringLiteral("profile switch_normal3.jpg");
    case 1:
        return QStringLiteral("profile switch_normal2.jpg");
    default:
        return QStringLiteral("profile switch_normal1.jpg");
    }
}

// An arrow at its limit is the resting picture faded into the dialog's body: plainly out of use.
QImage fadedPicture(const QImage& normal) {
    if (normal.isNull()) {
        return normal;
    }
    QImage faded = normal.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&faded);
    painter.fillRect(faded.rect(), QColor(30, 32, 38, 200));
    return faded;
}

} // namespace

CSwitchProfile::CSwitchProfile(QWidget* parent, int currentLayer, TextSource texts)
    : SkinnedDialog(parent), m_texts(std::move(texts)), m_currentLayer(currentLayer) {}

// Belongs before the first showing: the range limits and the arrow states are applied in
// createWindow, and nothing is refreshed here.
void CSwitchProfile::SetFrom(const ButtonRecord& record) {
    const ProfileSwitchTarget target = profileSwitchTargetOf(record);
    m_nTargetProfile = target.profile;
    m_nTargetLayer = target.layer;
    m_bShowNotice = target.showNotice ? 1 : 0;
}

void CSwitchProfile::StoreInto(ButtonRecord& record) const {
    storeProfileSwitch(record, {m_nTargetProfile, m_nTargetLayer, m_bShowNotice != 0});
}

QString CSwitchProfile::profileText() const {
    // The zero-based number is shown from 1 and padded to two digits: 0 reads 01 and 9 reads 10.
    return QStringLiteral("  %1 %2")
        .arg(m_texts(QStringLiteral("PROFILESET"), QStringLiteral("PROFILE")))
        .arg(m_nTargetProfile + 1, 2, 10, QLatin1Char('0'));
}

QString CSwitchProfile::layerText() const {
    // Counted from 1 like the profile but not padded: layer 2 reads 3.
    return QStringLiteral("%1 %2")
        .arg(m_texts(QStringLiteral("OTHER"), QStringLiteral("LAYER")))
        .arg(m_nTargetLayer + 1);
}

void CSwitchProfile::createWindow() {
    m_nTargetProfile = std::clamp(m_nTargetProfile, 0, LAST_PROFILE);
    m_nTargetLayer = std::clamp(m_nTargetLayer, 0, LAST_LAYER);
    m_bShowNotice = m_bShowNotice != 0 ? 1 : 0;

    const DialogPictures pictures =
        loadDialogPictures(QStringLiteral("profile switch"), backgroundFile(m_currentLayer), P::SIZE);
    m_normal = pictures.normal;
    const QImage faded = fadedPicture(pictures.normal);
    m_profileUp = addArrow(pictures, faded, P::PROFILE_UP, QStringLiteral("profileUp"));
    m_profileDown = addArrow(pictures, faded, P::PROFILE_DOWN, QStringLiteral("profileDown"));
    m_layerUp = addArrow(pictures, faded, P::LAYER_UP, QStringLiteral("layerUp"));
    m_layerDown = addArrow(pictures, faded, P::LAYER_DOWN, QStringLiteral("layerDown"));
    // Ticked, the notice box shows the pressed picture's filled box, not the outline the pointer lights.
    m_notice = addButton(pictures, P::NOTICE_BOX, {}, QStringLiteral("notice"));
    m_notice->SetLatched(m_bShowNotice != 0);
    const QString other = QStringLiteral("OTHER");
    setEndButtons(addButton(pictures, P::OK, m_texts(other, QStringLiteral("OK")), QStringLiteral("ok")),
                  addButton(pictures, P::CANCEL, m_texts(other, QStringLiteral("CANCEL")), QStringLiteral("cancel")));
    updateArrows();
    takeShape(pictures);
}

CBitmapBtn2* CSwitchProfile::addArrow(const DialogPictures& pictures, const QImage& faded, const QRect& rect,
                                      const QString& name) {
    CBitmapBtn2* arrow = addButton(pictures, rect, {}, name);
    arrow->SetFaces(pictures.normal, pictures.over, pictures.down, faded, rect);
    return arrow;
}

void CSwitchProfile::updateArrows() {
    m_profileUp->setEnabled(m_nTargetProfile < LAST_PROFILE);
    m_profileDown->setEnabled(m_nTargetProfile > 0);
    m_layerUp->setEnabled(m_nTargetLayer < LAST_LAYER);
    m_layerDown->setEnabled(m_nTargetLayer > 0);
}

void CSwitchProfile::step(int& value, int delta, int last) {
    const int next = value + delta;
    if (next < 0 || next > last) {
        return;
    }
    value = next;
    updateArrows();
    update();
}

void CSwitchProfile::command(QWidget* sender) {
    if (sender == m_profileUp) {
        step(m_nTargetProfile, 1, LAST_PROFILE);
    } else if (sender == m_profileDown) {
        step(m_nTargetProfile, -1, LAST_PROFILE);
    } else if (sender == m_layerUp) {
        step(m_nTargetLayer, 1, LAST_LAYER);
    } else if (sender == m_layerDown) {
        step(m_nTargetLayer, -1, LAST_LAYER);
    } else if (sender == m_notice) {
        m_bShowNotice = m_bShowNotice != 0 ? 0 : 1;
        // paintEvent does not read this flag, so unlike step() no repaint of the dialog is
        // requested; the button's latch must follow the flag here.
        m_notice->SetLatched(m_bShowNotice != 0);
    }
}

void CSwitchProfile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_normal);
    painter.fillRect(P::PROFILE_BOX, BOX_FILL);
    painter.fillRect(P::LAYER_BOX, BOX_FILL);
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), 16, 400));
    painter.setPen(Qt::white);
    drawSingleLine(painter, P::PROFILE_BOX, profileText(), Qt::AlignLeft);
    drawSingleLine(painter, P::LAYER_BOX, layerText(), Qt::AlignLeft);
    drawSingleLine(painter, P::NOTICE_LABEL, m_texts(QStringLiteral("OTHER"), QStringLiteral("OSD")), Qt::AlignLeft);
}

} // namespace vexa
