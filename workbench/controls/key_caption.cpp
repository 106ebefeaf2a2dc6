#include "workbench/controls/key_caption.h"

#include "workbench/controls/skin_text.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace vexa {
namespace {

// Where a two-line caption may break: after a blank (which is dropped), a slash or a hyphen, or between
// the words of a name written together ("PageDown").
bool breaksAfter(const QString& text, qsizetype at) {
    const QChar unit = text[at];
    const QChar next = text[at + 1];
    return unit == QLatin1Char(' ') || unit == QLatin1Char('/') || unit == QLatin1Char('-') ||
           (unit.isLower() && next.isUpper());
}

// Tries every permitted break and keeps the one whose wider line is narrowest. Line widths of 30
// and 50 lose to 45 and 40, since 45 is less than 50; on a tie the earlier break stays.
std::optional<QStringList> twoLines(const QString& text, const QFontMetrics& metrics, int width) {
    std::optional<QStringList> best;
    int bestWidth = 0;
    // Stops one short of the end because breaksAfter() also reads the following character. Text of
    // fewer than two characters has no break.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (!breaksAfter(text, at)) {
            continue;
        }
        const QString first = text.left(at + 1).trimmed();
        const QString second = text.mid(at + 1).trimmed();
        // A break at a leading or trailing blank leaves one side empty after trimming, which would
        // be a single line again.
        if (first.isEmpty() || second.isEmpty()) {
            continue;
        }
        const int wider = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (wider <= width && (!best || wider < bestWidth)) {
            best = QStringList{first, second};
            bestWidth = wider;
        }
    }
    return best;
}

constexpr int CAPTION_SIZES = KEY_CAPTION_LARGEST - KEY_CAPTION_SMALLEST + 1;

// The caption font at each of its sizes, resolved once: resolving a font searches the font database, and
// the first paint sets a caption on every key. Each fitted caption is kept too, as a page shows the same
// few function names on many keys of the same size. Both go with the application, whose font database
// they come from.
class CaptionFonts {
public:
    static CaptionFonts& instance() {
        if (!s_instance) {
            s_instance = std::make_unique<CaptionFonts>();
            qAddPostRoutine([] { s_instance.reset(); });
        }
        return *s_instance;
    }

    CaptionFonts() {
        for (int size = KEY_CAPTION_SMALLEST; size <= KEY_CAPTION_LARGEST; ++size) {
            m_fonts[slot(size)].emplace(skinFont(QString::fromLatin1(FACE_ARIAL), size, 400));
        }
    }

    const QFont& font(int pixelSize) const { return m_fonts[slot(pixelSize)]->font; }
    const QFontMetrics& metrics(int pixelSize) const { return m_fonts[slot(pixelSize)]->metrics; }

    const CaptionLayout* fitted(const QString& text, const QSize& area) const {
        const auto found = m_fitted.constFind({text, {area.width(), area.height()}});
        return found == m_fitted.cend() ? nullptr : &*found;
    }
    void keep(const QString& text, const QSize& area, const CaptionLayout& layout) {
        // Only ever as many as a few pages of keys hold: texts typed into editors come and go.
        constexpr qsizetype MOST_KEPT = 2048;
        if (m_fitted.size() >= MOST_KEPT) {
            m_fitted.clear();
        }
        m_fitted.insert({text, {area.width(), area.height()}}, layout);
    }

private:
    struct Resolved {
        // A font is looked up when its metrics are first asked for, not when they are made.
        explicit Resolved(const QFont& resolved) : font(resolved), metrics(resolved) {
            static_cast<void>(metrics.height());
        }
        QFont font;
        QFontMetrics metrics;
    };

    static std::size_t slot(int pixelSize) { return static_cast<std::size_t>(pixelSize - KEY_CAPTION_SMALLEST); }

    static inline std::unique_ptr<CaptionFonts> s_instance;
    std::array<std::optional<Resolved>, CAPTION_SIZES> m_fonts;
    QHash<std::pair<QString, std::pair<int, int>>, CaptionLayout> m_fitted;
};

CaptionLayout fit(const CaptionFonts& fonts, const QString& text, const QSize& area) {
    // Two lines at a size are easier to read than one line at a smaller one.
    for (int size = KEY_CAPTION_LARGEST; size >= KEY_CAPTION_SMALLEST; --size) {
        const QFontMetrics& metrics = fonts.metrics(size);
        if (metrics.horizontalAdvance(text) <= area.width() && metrics.height() <= area.height()) {
            return {size, {text}};
        }
        if (2 * metrics.height() > area.height()) {
            continue;
        }
        if (std::optional<QStringList> lines = twoLines(text, metrics, area.width())) {
            return {size, *lines};
        }
    }
    const QFontMetrics& smallest = fonts.metrics(KEY_CAPTION_SMALLEST);
    return {KEY_CAPTION_SMALLEST, {smallest.elidedText(text, Qt::ElideRight, area.width())}};
}

} // namespace

QFont keyCaptionFont(int pixelSize) {
    return CaptionFonts::instance().font(std::clamp(pixelSize, KEY_CAPTION_SMALLEST, KEY_CAPTION_LARGEST));
}

void resolveKeyCaptionFonts() {
    CaptionFonts::instance();
}

CaptionLayout fitKeyCaption(const QString& text, const QSize& area) {
    CaptionFonts& fonts = CaptionFonts::instance();
    if (const CaptionLayout* fitted = fonts.fitted(text, area)) {
        return *fitted;
    }
    const CaptionLayout layout = fit(fonts, text, area);
    fonts.keep(text, area, layout);
    return layout;
}

void drawKeyCaption(QPainter& painter, const QRect& area, const QString& text) {
    const CaptionLayout layout = fitKeyCaption(text, area.size());
    painter.setFont(keyCaptionFont(layout.pixelSize));
    const int lineHeight = painter.fontMetrics().height();
    // Centres the lines as one block: two lines of 13 in an area 40 high start (40 - 26) / 2 = 7
    // below its top.
    const int top = area.top() + (area.height() - lineHeight * static_cast<int>(layout.lines.size())) / 2;
    for (qsizetype line = 0; line < layout.lines.size(); ++line) {
        const QRect row(area.left(), top + lineHeight * static_cast<int>(line), area.width(), lineHeight);
        painter.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, layout.lines[line]);
    }
}

} // namespace vexa
