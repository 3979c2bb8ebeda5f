#include "array/grid/grid_dot.h"

GridDot::~GridDot() = default;
