#pragma once

// Registers every scene of the storyboard "Main" and its initial scene.
void registerMainStoryboard();
