// setupWorld: the four slots built from the embedded scene streams, the GL
// matrices reset, and the camera paths of the fixed key tables.
#include "content/content.h"
#include "scene/scene_local.h"
#include "platform/platform.h"

#include "platform/gl_entry.h"

#include <algorithm>

using namespace scene;

Scene scene::scenes[SceneSlots];

namespace {
// Stream name and slot, in load order.
struct SceneSource {
    const char* name;
    int slot;
};
const SceneSource sceneSources[SceneSlots] = {
    {"parking4.scn", 0}, {"maquinas2.scn", 1}, {"bido3.scn", 2}, {"rokavel2.scn", 3}};
}

// Each worker holds a script's layers while it runs it (about 2.5 MB at the
// peak); four already finish the scripts about when the credits pages are
// done, and six would bring the peak within 5 MB of the 150 MB budget.
constexpr int MaxTextureWorkers = 4;

void startPreparingWorld()
{
    startPreloadingTextures(textureDirectory, std::min(platformCpuCount(), MaxTextureWorkers));
}

void finishPreparingWorld()
{
    finishPreloadingTextures();
}

void setupWorld()
{
    finishPreparingWorld();
    loadTimes = SceneLoadTimes{};
    std::vector<SceneRecord> records;
    shareUploads(true);
    for (const SceneSource& source : sceneSources) {
        const double start = platformSeconds();
        const AssetEntry* stream = findAsset(sceneDirectory, source.name);
        // A missing or malformed stream leaves its slot empty, with the default camera.
        const bool read = stream && readSceneRecords(stream->blob, stream->size, &records);
        if (!read) records.clear();
        loadTimes.meshes += platformSeconds() - start;
        loadScene(scenes[source.slot], records, textureDirectory);
    }
    shareUploads(false);
    const double start = platformSeconds();
    prepareGeometry();
    loadTimes.uploads += platformSeconds() - start;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    for (int slot = 0; slot < SceneSlots; ++slot) buildCameraPath(slot, scenes[slot].path);
}

SceneLoadTimes sceneLoadTimes()
{
    return loadTimes;
}

SceneSummary sceneSummary(int slot)
{
    SceneSummary summary{};
    if (slot < 0 || slot >= SceneSlots) return summary;
    const Scene& scene = scenes[slot];
    summary.objectCount = scene.objectCount;
    summary.lightCount = scene.lightCount;
    for (uint32_t i = 0; i < scene.objectCount && i < uint32_t(SceneObjectSlots); ++i) {
        summary.vertexCount += scene.objects[i].vertexCount;
        summary.indexCount += scene.objects[i].indexCount;
    }
    return summary;
}

void releaseWorld()
{
    for (Scene& scene : scenes) {
        for (SceneObject& object : scene.objects) {
            // Copies share their source's material list: delete each name once.
            if (object.materialList) {
                const uint32_t list = object.materialList;
                glDeleteLists(list, 1);
                for (SceneObject& other : scene.objects)
                    if (other.materialList == list) other.materialList = 0;
            }
            releaseGeometry(object);
            const GLuint textures[2] = {object.texture0, object.texture1};
            glDeleteTextures(2, textures);
        }
        for (uint32_t i = 0; i < scene.lightCount; ++i) glDeleteLists(scene.lightLists[i], 1);
        clearScene(scene);
        scene.path = CameraPath{};
    }
}
