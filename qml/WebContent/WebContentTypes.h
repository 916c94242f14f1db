/*
 * Registers two page-state types for QML through empty foreign structs, so that their own headers
 * need no QML macros.
 */
#pragma once

#include "webpages/WebPageState.h"

#include <QtQml/qqml.h>

namespace zorva::webcontentviews {

struct FormulaPageStateForeign {
  Q_GADGET
  QML_FOREIGN(zorva::webpages::FormulaPageState)
  QML_NAMED_ELEMENT(FormulaPageState)
};

struct MermaidPageStateForeign {
  Q_GADGET
  QML_FOREIGN(zorva::webpages::MermaidPageState)
  QML_NAMED_ELEMENT(MermaidPageState)
};

}  // namespace zorva::webcontentviews
