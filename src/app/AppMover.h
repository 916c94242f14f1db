#pragma once

#include <QString>

namespace zorva {

class UserDefaults;

// Whether the running copy would be offered a move into an applications
// folder. On Linux the app is installed by the package manager (or runs as
// an AppImage the user placed), so the offer is never made and nothing is
// copied, relaunched or deleted; only the decision and the stored keys remain.
namespace appmover {

inline const QString pendingCleanupKey = QStringLiteral("AppMover.pendingCleanup");
inline const QString alreadyMovedKey = QStringLiteral("AppMover.alreadyMoved");

// The decision, in the product's order of tests (text prefixes, case-sensitive).
bool wouldOffer(const QString& bundlePath, const QString& homeDirectory, bool alreadyMoved);

// Called once per start. Forgets a pending clean-up left by an older version
// without deleting anything at that path: a path read from settings is never
// handed to a recursive delete.
void moveToApplicationsIfNeeded(UserDefaults& defaults, const QString& bundlePath, const QString& homeDirectory);
void moveToApplicationsIfNeeded();

}  // namespace appmover
}  // namespace zorva
