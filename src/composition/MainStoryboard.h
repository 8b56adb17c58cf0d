#pragma once
#include <QStringList>

// Registers every scene of the storyboard "Main" and its initial scene.
void registerMainStoryboard();

// The identifiers of the scenes the application names; each is a screen of its own.
QStringList mainStoryboardScenes();
