#pragma once

// How the vexa command shows Lookout's state and profiles: text for people, JSON for scripts and status
// bars. Profiles and layers are numbered from 1 here, as Workbench shows them.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace vexa::tools {

// `properties`: the interface's properties by name, as GetAll gives them.
QString stateText(const QVariantMap& properties);
QString stateJson(const QVariantMap& properties);
// The one line `vexa watch` prints per change.
QString stateLine(const QVariantMap& properties);
// What `watch` prints while no Lookout runs.
QString notRunningLine(bool json);

// `profiles`: the (index, name, program, automatic) entries ListProfiles gives.
QString profilesText(const QVariant& profiles);
QString profilesJson(const QVariant& profiles);

} // namespace vexa::tools
