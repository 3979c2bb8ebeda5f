/*
 * Gives both polymorphic base classes their virtual destructors out of line.
 */
#include "overlay/core/overlay_event.h"

EventHdl::~EventHdl() = default;

PointSnapper::~PointSnapper() = default;
