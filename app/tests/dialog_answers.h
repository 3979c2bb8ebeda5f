#pragma once
// Moved to the SV layer's test support, which every test over the layer
// links; kept for includes written before the move.
#include "platform/sv/tests/support/dialog_answers.h"
