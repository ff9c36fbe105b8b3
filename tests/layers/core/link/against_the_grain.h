// A link header that reaches up into the window: the layer check must refuse it.
#pragma once

#include "core/app/clock.h"
#include "core/window/tform_main.h"
