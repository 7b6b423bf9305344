// The context lock is headless and lives with the render core.
#pragma once

#include "render/TGLContextLock.h"
