// Placeholder until the scene engine lands: nothing is loaded or drawn.
#include "scene/scene.h"

void setupWorld() {}
void drawScene(int, uint32_t) {}
