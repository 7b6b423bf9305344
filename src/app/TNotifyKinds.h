// The kind table lives in foundation, so that every layer names kinds.
#pragma once

#include "foundation/TNotifyKinds.h"
