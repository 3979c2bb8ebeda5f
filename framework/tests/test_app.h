#pragma once
// Moved to the framework's test host library; kept for includes written
// before the move.
#include "framework/tests/support/test_app.h"
