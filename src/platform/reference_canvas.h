#pragma once

// The window loop still includes this name for ScreenSizeFor; it lives in screen_layout.h.
#include "platform/screen_layout.h"
