#pragma once

// `vexa watch`: one line (or one JSON object) with Lookout's whole state at start and after every change
// that Lookout announces, and a line saying it is not running when it ends; it goes on watching for the
// next Lookout.

#include "tools/vexa/lookout_client.h"

#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace vexa::tools {

class StateWatch : public QObject {
    Q_OBJECT

public:
    StateWatch(LookoutClient& client, bool json, std::FILE* out);

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onLookoutStarted();
    void onLookoutEnded();

private:
    void print(const QString& line);

    LookoutClient& m_client;
    bool m_json;
    std::FILE* m_out;
    QDBusServiceWatcher m_watcher;
    QVariantMap m_state;
};

} // namespace vexa::tools
