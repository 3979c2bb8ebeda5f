#include "framework/x_data.h"

XData::~XData() = default;
