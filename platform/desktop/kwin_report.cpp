#include "platform/desktop/kwin_report.h"

#include <QRegularExpression>

#include <limits>

namespace vexa::platform {

namespace {

const QString BUS_NAME_MARKER = QStringLiteral("@LOOKOUT_BUS_NAME@");
const QString PLUGIN_PREFIX = QStringLiteral("vexa-keyboard-focus-");

bool isUniqueBusName(const QString& name) {
    static const QRegularExpression uniqueName(QStringLiteral("^:[0-9]+(\\.[0-9]+)+$"));
    return uniqueName.match(name).hasMatch();
}

// Control characters would let a caption break Lookout's log lines; they are shown as spaces.
std::string cleaned(const QString& text, qsizetype limit) {
    QString kept;
    kept.reserve(std::min(text.size(), limit));
    qsizetype characters = 0;
    for (qsizetype index = 0; index < text.size() && characters < limit; ++characters) {
        const char32_t code =
            text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(text.at(index), text.at(index + 1))
                : text.at(index).unicode();
        const qsizetype width = QChar::requiresSurrogates(code) ? 2 : 1;
        if (QChar::category(code) == QChar::Other_Control || QChar::isSurrogate(code)) {
            kept.append(QLatin1Char(' '));
        } else {
            kept.append(text.mid(index, width));
        }
        index += width;
    }
    return kept.toStdString();
}

ProcessId processIdOf(const QString& text) {
    bool number = false;
    const qlonglong value = text.toLongLong(&number);
    return number && value > 0 && value <= std::numeric_limits<int>::max() ? static_cast<ProcessId>(value) : 0;
}

bool hasType(const QVariantList& arguments, qsizetype index, QMetaType::Type type) {
    return arguments.at(index).metaType().id() == type;
}

} // namespace

std::optional<KWinWindow> readKWinWindow(const QVariantList& arguments) {
    if (arguments.size() != 6) {
        return std::nullopt;
    }
    for (qsizetype index = 0; index < 3; ++index) {
        if (!hasType(arguments, index, QMetaType::QString)) {
            return std::nullopt;
        }
    }
    for (qsizetype index = 3; index < 6; ++index) {
        if (!hasType(arguments, index, QMetaType::Bool)) {
            return std::nullopt;
        }
    }
    return KWinWindow{processIdOf(arguments.at(0).toString()),
                      cleaned(arguments.at(1).toString(), KWIN_CLASS_LIMIT),
                      cleaned(arguments.at(2).toString(), KWIN_CAPTION_LIMIT),
                      arguments.at(3).toBool(),
                      arguments.at(4).toBool(),
                      arguments.at(5).toBool()};
}

std::optional<QString> kwinScriptFor(const QString& scriptTemplate, const QString& busName) {
    if (!isUniqueBusName(busName) || !scriptTemplate.contains(BUS_NAME_MARKER)) {
        return std::nullopt;
    }
    QString script = scriptTemplate;
    return script.replace(BUS_NAME_MARKER, busName);
}

QString kwinPluginName(const QString& busName) {
    return PLUGIN_PREFIX + busName.mid(1).replace(QLatin1Char('.'), QLatin1Char('-'));
}

std::optional<QString> busNameOfKWinPlugin(const QString& pluginName) {
    if (!pluginName.startsWith(PLUGIN_PREFIX)) {
        return std::nullopt;
    }
    QString busName =
        QLatin1Char(':') + pluginName.mid(PLUGIN_PREFIX.size()).replace(QLatin1Char('-'), QLatin1Char('.'));
    return isUniqueBusName(busName) ? std::optional<QString>(busName) : std::nullopt;
}

} // namespace vexa::platform
