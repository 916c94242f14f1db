/*
 * Drops the completion notice's tracking; the manager's own record stays.
 */
#include "chatviewmodel/GenerationRecord.h"

#include "chatviewmodel/GenerationTracking.h"

namespace zorva {

void GenerationRecord::clearNoticeTracking() { generationtracking::clearGeneration(); }

}  // namespace zorva
