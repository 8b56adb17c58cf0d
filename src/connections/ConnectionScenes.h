#pragma once

namespace platform {
class Storyboard;
}

// Registers this area's screens as scenes of the storyboard "Main".
void registerConnectionScenes(platform::Storyboard &main);
