#pragma once

// Writes down every PropertiesChanged that Lookout's control interface announces on one connection.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vexa::test {

class PropertiesRecorder : public QObject {
    Q_OBJECT

public:
    explicit PropertiesRecorder(QDBusConnection bus);

    // The changed properties of each announcement so far, oldest first.
    QList<QVariantMap> announcements;

private slots:
    void onChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
};

} // namespace vexa::test
