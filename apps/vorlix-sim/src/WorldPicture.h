#pragma once
// vorlix-sim's pictures of the world itself (run --picture): what the window's view shows at its
// start, drawn offscreen without a display.
#include <string>

#include "offscreen/OffscreenRenderer.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

// The window's view at its stored size (fVorlix.ui: the window's 715 less the side panel's 185
// across, 592 less the status line's 19 down).
inline constexpr int kViewPictureWidth = 530;
inline constexpr int kViewPictureHeight = 573;

// The world as the window shows it: through the stored scene's camera where it stands, aimed at the
// first robot's hull as the window aims it at the driven robot (at its start, the first), at
// width x height. Throws what the renderer throws.
TOffscreenPicture WorldPicture(TOffscreenRenderer& renderer, const TTestWorld& world, const TWorldModel& model,
                               int width, int height);

// Writes picture as an opaque PNG; throws vorlix::EFileError naming the path when it cannot.
void SaveOpaquePng(const TOffscreenPicture& picture, const std::string& path);
