#include "tools/vexa/state_text.h"

#include <QDBusArgument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vexa::tools {

namespace {

struct Profile {
    int number = 0;
    QString name;
    QString program;
    bool automatic = false;
};

QList<Profile> profilesOf(const QVariant& value) {
    QList<Profile> profiles;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Profile profile;
        int index = 0;
        argument.beginStructure();
        argument >> index >> profile.name >> profile.program >> profile.automatic;
        argument.endStructure();
        profile.number = index + 1;
        profiles.append(profile);
    }
    argument.endArray();
    return profiles;
}

int profileNumber(const QVariantMap& properties) {
    return properties.value(QStringLiteral("ActiveProfile")).toInt() + 1;
}

int layerNumber(const QVariantMap& properties) {
    return properties.value(QStringLiteral("ActiveLayer")).toInt() + 1;
}

QString string(const QVariantMap& properties, const char* name) {
    return properties.value(QString::fromLatin1(name)).toString();
}

bool flag(const QVariantMap& properties, const char* name) {
    return properties.value(QString::fromLatin1(name)).toBool();
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString stateText(const QVariantMap& properties) {
    const QString name = string(properties, "ProfileName");
    const QString keyboard = string(properties, "Keyboard");
    const QString foreground = string(properties, "ForegroundProgram");
    QString text = QStringLiteral("Profile %1%2, layer %3\n")
                       .arg(profileNumber(properties))
                       .arg(name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name))
                       .arg(layerNumber(properties));
    text += QStringLiteral("Key functions: %1\n").arg(flag(properties, "FunctionsEnabled") ? "on" : "off");
    text += QStringLiteral("Driver: %1\n")
                .arg(flag(properties, "DriverConnected")
                         ? (keyboard.isEmpty() ? QStringLiteral("connected")
                                               : QStringLiteral("connected (%1)").arg(keyboard))
                         : QStringLiteral("not connected"));
    text += QStringLiteral("Injection: %1\n").arg(string(properties, "InjectionMethod"));
    text += QStringLiteral("Foreground program: %1\n").arg(foreground.isEmpty() ? QStringLiteral("-") : foreground);
    return text;
}

QString stateJson(const QVariantMap& properties) {
    return compact(QJsonObject{
        {QStringLiteral("running"), true},
        {QStringLiteral("profile"), profileNumber(properties)},
        {QStringLiteral("layer"), layerNumber(properties)},
        {QStringLiteral("profileName"), string(properties, "ProfileName")},
        {QStringLiteral("functionsEnabled"), flag(properties, "FunctionsEnabled")},
        {QStringLiteral("driverConnected"), flag(properties, "DriverConnected")},
        {QStringLiteral("keyboard"), string(properties, "Keyboard")},
        {QStringLiteral("injectionMethod"), string(properties, "InjectionMethod")},
        {QStringLiteral("foregroundProgram"), string(properties, "ForegroundProgram")},
    });
}

QString stateLine(const QVariantMap& properties) {
    const QString name = string(properties, "ProfileName");
    return QStringLiteral("P%1 L%2%3%4")
        .arg(profileNumber(properties))
        .arg(layerNumber(properties))
        .arg(name.isEmpty() ? QString() : QLatin1Char(' ') + name)
        .arg(flag(properties, "FunctionsEnabled") ? QString() : QStringLiteral(" (off)"));
}

QString notRunningLine(bool json) {
    return json ? compact(QJsonObject{{QStringLiteral("running"), false}}) : QStringLiteral("Lookout not running");
}

QString profilesText(const QVariant& profiles) {
    QString text;
    for (const Profile& profile : profilesOf(profiles)) {
        text += QStringLiteral("%1  %2").arg(profile.number, 2).arg(profile.name);
        if (!profile.program.isEmpty()) {
            text += QStringLiteral("  [%1%2]").arg(profile.program, profile.automatic ? ", automatic" : "");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString profilesJson(const QVariant& profiles) {
    QJsonArray array;
    for (const Profile& profile : profilesOf(profiles)) {
        array.append(QJsonObject{{QStringLiteral("profile"), profile.number},
                                 {QStringLiteral("name"), profile.name},
                                 {QStringLiteral("program"), profile.program},
                                 {QStringLiteral("automatic"), profile.automatic}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace vexa::tools
