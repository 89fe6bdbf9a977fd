// scene: the four scene slots, their loader, procedural meshes, camera paths
// and the per-frame renderer (fixed-function GL, two texture units).
#pragma once

#include <cstdint>

constexpr int SceneSlots = 4;

// Builds the four scenes and their camera paths, with GL textures and display
// lists. Needs the GL context and the multitexture entry points.
void setupWorld();
// Draws scene `slot` at `msInSection` milliseconds from the start of its section.
void drawScene(int slot, uint32_t msInSection);
