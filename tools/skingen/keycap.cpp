#include "tools/skingen/keycap.h"

#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/skin_text.h"

#include <QLinearGradient>

#include <algorithm>
#include <vector>

namespace vexa::skingen {

void paintKeycap(QPainter& painter, const QPainterPath& shape, State state, const QColor& layer, const QString& legend,
                 const QRectF& legendArea) {
    const QRectF bounds = shape.boundingRect();
    QColor low(26, 28, 33);
    QColor high(58, 62, 71);
    QColor edge(84, 89, 100);
    QColor text(176, 182, 194);
    switch (state) {
    case State::Normal:
        break;
    case State::Over:
        high = QColor(72, 76, 86);
        edge = palette::ORANGE;
        text = palette::ORANGE;
        break;
    case State::Down:
        low = palette::ORANGE_DEEP;
        high = QColor(255, 186, 40);
        edge = QColor(255, 214, 120);
        text = QColor(30, 22, 8);
        break;
    case State::Selected:
        low = layer.darker(420);
        high = layer.darker(230);
        edge = layer;
        text = layer.lighter(150);
        break;
    }
    // The skirt of the key, then its top surface slightly inset and lighter.
    painter.fillPath(shape, low);
    const QPainterPath top = shape.translated(0, 0);
    QLinearGradient surface(bounds.topLeft(), bounds.bottomLeft());
    surface.setColorAt(0, high);
    surface.setColorAt(1, low);
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(bounds.adjusted(3, 2, -3, -5), surface);
    painter.restore();
    painter.setPen(QPen(edge, state == State::Normal ? 1 : 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(top);
    if (!legend.isEmpty()) {
        // The legend keeps to the top of the key, above the caption the window writes below it.
        // Arrows are thin at the letters' size: they get a larger one.
        const bool arrow = legend.size() == 1 && legend[0] >= QChar(0x2190) && legend[0] <= QChar(0x2193);
        painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), arrow ? 13 : (legend.size() > 2 ? 10 : 11), 600));
        painter.setPen(text);
        painter.drawText((legendArea.isNull() ? bounds : legendArea).adjusted(6, 3, -4, -4).toRect(),
                         Qt::AlignLeft | Qt::AlignTop, legend);
    }
}

namespace {

using LegendRow = std::vector<const char*>;

// The legends of each row of a variant, left to right, in the order of the picture's rows (keyRows). The
// ISO variant (1) has a key between the short left Shift and Z; the Japanese variant (2) the Yen key, a key
// right of the apostrophe, Ro, and the conversion keys around its short space bar.
std::vector<LegendRow> legendRows(quint32 language) {
    LegendRow functionRow = {"Esc", "F1", "F2",  "F3",  "F4",  "F5",    "F6",    "F7",
                             "F8",  "F9", "F10", "F11", "F12", "PrtSc", "ScrLk", "Pause"};
    LegendRow numberRow = {"`", "1", "2",  "3",    "4",   "5",    "6",    "7",   "8", "9", "0",
                           "-", "=", "\\", "Bksp", "Ins", "Home", "PgUp", "Num", "/", "*", "-"};
    LegendRow upperRow = {"Tab", "Q", "W",     "E",   "R",   "T",    "Y", "U", "I", "O", "P",
                          "[",   "]", "Enter", "Del", "End", "PgDn", "7", "8", "9", "+"};
    LegendRow homeRow = {"Caps", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "4", "5", "6"};
    LegendRow lowerRow = {"Shift", "Z", "X",     "C",      "V", "B", "N", "M",    ",",
                          ".",     "/", "Shift", "\u2191", "1", "2", "3", "Enter"};
    LegendRow spaceRow = {"Ctrl", "Win",    "Alt",    "",       "Alt", "Win", "Menu",
                          "Ctrl", "\u2190", "\u2193", "\u2192", "0",   "."};
    if (language == 1) {
        lowerRow.insert(lowerRow.begin() + 1, "<>");
    } else if (language == 2) {
        numberRow[13] = "\u00a5";
        homeRow.insert(homeRow.begin() + 12, "\\");
        lowerRow.insert(lowerRow.begin() + 11, "Ro");
        spaceRow.insert(spaceRow.begin() + 4, {"Conv", "Kana"});
        spaceRow.insert(spaceRow.begin() + 3, "NConv");
    }
    return {functionRow, numberRow, upperRow, homeRow, lowerRow, spaceRow};
}

} // namespace

QString keyLegend(quint32 language, int slot) {
    const KeyRows rows = keyRows(language);
    const std::vector<LegendRow> legends = legendRows(language);
    for (std::size_t row = 0; row < std::min(rows.size(), legends.size()); ++row) {
        for (std::size_t i = 0; i < std::min(rows[row].size(), legends[row].size()); ++i) {
            if (rows[row][i] == slot) {
                return QString::fromUtf8(legends[row][i]);
            }
        }
    }
    return {};
}

} // namespace vexa::skingen
