#pragma once

#include <QString>

namespace zorva {

// A rough guess at what an answer will be ("image", "video", "search" or
// "text"), kept with the generation in flight so it can be announced later.
// Keywords only; it changes nothing that is sent.
QString detectGenerationType(const QString& text, bool hasImage);

}  // namespace zorva
