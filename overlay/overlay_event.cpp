/*
 * Defines the defaulted destructors of EventHdl and PointSnapper out of line.
 */
#include "overlay/overlay_event.h"

EventHdl::~EventHdl() = default;

PointSnapper::~PointSnapper() = default;
