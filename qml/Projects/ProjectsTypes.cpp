/*
 * Passes the views' time texts and log lines on to shared functions, adding the current time in
 * seconds.
 */
#include "ProjectsTypes.h"

#include "platform/Log.h"

#include <QDateTime>

namespace zorva::projectviews {

QString ProjectsText::relativeTime(const QString& createdAt) {
  return projectview::relativeTime(createdAt, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void ProjectsText::log(const QString& line) { logLine(line); }

}  // namespace zorva::projectviews
