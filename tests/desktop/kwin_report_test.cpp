/*
 * Checks the KWin adapter's text handling with hand-made values and no bus. readKWinWindow turns
 * the script's six arguments into a window or refuses them, kwinScriptFor writes a bus name into
 * the script, and kwinPluginName and busNameOfKWinPlugin translate between a bus name and a script
 * name. Each refusal is an empty optional, so the tests compare with std::nullopt.
 */
#include "platform/desktop/kwin_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vexa::platform {
namespace {

// The process id is a QVariant so that a case can pass a number where the script sends a string.
// The three flags are fixed; cases about a wrong shape build their own list.
QVariantList report(const QVariant& pid, const QString& resourceClass, const QString& caption) {
    return {pid, resourceClass, caption, true, false, false};
}

TEST(KWinReport, ReadsTheWindowAndDistrustsItsOwnWords) {
    // The emoji is the last character within the limit but takes two UTF-16 units. The expected
    // caption keeps it whole and drops "rest", so the limit counts characters, not units.
    const QString longCaption =
        QString(KWIN_CAPTION_LIMIT - 1, QLatin1Char('x')) + QString::fromUtf8("\U0001F600") + QStringLiteral("rest");
    // Bad input ends in two ways. An unusable process id, such as "-1" or "12ab", becomes 0 and
    // the window is kept; a wrong count or type of arguments yields no window. 4294967297 is 2^32
    // + 1 and would wrap to 1 in 32 bits, so the 0 shows that the range is checked. Each control
    // character becomes one space, which is why "two\r\x1b[2J" turns into "two", two spaces and
    // "[2J".
    const struct {
        const char* name;
        QVariantList arguments;
        std::optional<KWinWindow> window;
    } cases[] = {
        {"a plain window", report(QStringLiteral("4242"), QStringLiteral("org.kde.kate"), QStringLiteral("notes.txt")),
         KWinWindow{4242, "org.kde.kate", "notes.txt", true, false, false}},
        {"UTF-8 is kept", report(QStringLiteral("7"), QStringLiteral("fr"), QString::fromUtf8("Café — π")),
         KWinWindow{7, "fr", "Café — π", true, false, false}},
        {"control characters would break a log line",
         report(QStringLiteral("7"), QStringLiteral("a\nb"), QStringLiteral("one\ntwo\r\x1b[2J")),
         KWinWindow{7, "a b", "one two  [2J", true, false, false}},
        {"an overlong caption keeps its first characters, a character beyond the 16 bits whole",
         report(QStringLiteral("7"), QString(500, QLatin1Char('c')), longCaption),
         KWinWindow{7, std::string(KWIN_CLASS_LIMIT, 'c'), std::string(KWIN_CAPTION_LIMIT - 1, 'x') + "\U0001F600",
                    true, false, false}},
        {"an empty caption", report(QStringLiteral("7"), QString(), QString()),
         KWinWindow{7, "", "", true, false, false}},
        {"no process known", report(QStringLiteral("-1"), QStringLiteral("x"), QString()),
         KWinWindow{0, "x", "", true, false, false}},
        {"a process id beyond any", report(QStringLiteral("4294967297"), QStringLiteral("x"), QString()),
         KWinWindow{0, "x", "", true, false, false}},
        {"a process id that is no number", report(QStringLiteral("12ab"), QStringLiteral("x"), QString()),
         KWinWindow{0, "x", "", true, false, false}},
        {"a process id as a number is not the script's form", report(4242, QStringLiteral("x"), QString()),
         std::nullopt},
        {"too few arguments", QVariantList{QStringLiteral("1"), QStringLiteral("x")}, std::nullopt},
        {"a flag that is no boolean",
         QVariantList{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("t"), true, 1, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the table row in a failure, since all rows share one EXPECT line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readKWinWindow(c.arguments), c.window);
    }
}

TEST(KWinReport, TheScriptNamesOnlyAUniqueBusName) {
    const QString script = QStringLiteral("var LOOKOUT = \"@LOOKOUT_BUS_NAME@\";");
    EXPECT_EQ(kwinScriptFor(script, QStringLiteral(":1.42")), QStringLiteral("var LOOKOUT = \":1.42\";"));
    // The name lands inside a JavaScript string literal, where a quote would end the string and
    // turn the rest into code. So only the form ":1.42" is taken: a well-known name is refused as
    // well, and so are ":1" and ":1.", which lack the second number.
    for (const QString& name : {QString(), QStringLiteral("org.kde.KWin"), QStringLiteral(":1.42\"; evil(); \""),
                                QStringLiteral(":1"), QStringLiteral(":1.")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(kwinScriptFor(script, name), std::nullopt);
    }
    // A script without the marker is refused rather than returned unchanged, as it would not know
    // whom to report to.
    EXPECT_EQ(kwinScriptFor(QStringLiteral("no marker"), QStringLiteral(":1.42")), std::nullopt);
}

TEST(KWinReport, APluginNameSaysWhoseScriptItIs) {
    // The colon goes and dots become hyphens, so ":1.42" ends the name as "1-42"; the way back
    // restores both.
    EXPECT_EQ(kwinPluginName(QStringLiteral(":1.42")), QStringLiteral("vexa-keyboard-focus-1-42"));
    EXPECT_EQ(busNameOfKWinPlugin(QStringLiteral("vexa-keyboard-focus-1-42")), QStringLiteral(":1.42"));
    // A bus name may have more than two numbers; the round trip has to keep them all.
    EXPECT_EQ(busNameOfKWinPlugin(kwinPluginName(QStringLiteral(":12.3.4"))), QStringLiteral(":12.3.4"));
    // After the prefix at least two numbers are needed: nothing, "1" alone and "1-x" are refused,
    // as is another prefix.
    for (const QString& name : {QStringLiteral("vexa-keyboard-focus"), QStringLiteral("vexa-keyboard-focus-"),
                                QStringLiteral("vexa-keyboard-focus-1"), QStringLiteral("vexa-keyboard-focus-1-x"),
                                QStringLiteral("other-1-42")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(busNameOfKWinPlugin(name), std::nullopt);
    }
}

} // namespace
} // namespace vexa::platform
