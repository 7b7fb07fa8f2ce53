#pragma once
// Everything a program outside the engine needs: the picture, its operations, the formats.

#include "engine/color/PaletteIdent.h"
#include "engine/color/Rgb.h"
#include "engine/core/Errors.h"
#include "engine/core/Numeric.h"
#include "engine/core/Rect.h"
#include "engine/core/Settings.h"
#include "engine/core/Stream.h"
#include "engine/core/WarningBox.h"
#include "engine/formats/FileFormat.h"
#include "engine/formats/LoadSave.h"
#include "engine/formats/Startup.h"
#include "engine/image/PixelGraphic.h"
#include "engine/processing/Filter.h"
#include "engine/processing/Frame.h"
#include "engine/processing/Quantize.h"
#include "engine/processing/Resample.h"
