#pragma once

// The vexa command's side of Lookout's control interface on the session bus: method calls and the state
// properties, with the outcome sorted the way the command's exit codes are.

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace vexa::tools {

enum class Outcome {
    Done = 0,
    Refused = 1,    // Lookout (or the command itself) turned the request down; `reason` says why
    NotRunning = 2, // no Lookout answers on the session bus
};

struct CallResult {
    Outcome outcome = Outcome::Done;
    QString reason;
    QVariantList values;
};

class LookoutClient {
public:
    explicit LookoutClient(QDBusConnection bus);

    CallResult call(const QString& method, const QVariantList& arguments = {});
    // Every property of the interface by its name, in `values` as one QVariantMap.
    CallResult properties();

    QDBusConnection& bus() { return m_bus; }

private:
    QDBusConnection m_bus;
};

} // namespace vexa::tools
