// Scene streams: the record reader and the limits a stream must keep, both
// as the format table (scene/scene_format.h) says.
//
// The reader knows the stream's length: a record that runs past it ends the
// parse with false, so embedded data can never be read out of bounds.
#include "scene/scene_local.h"

using namespace scene;

bool scene::readSceneRecords(const uint8_t* stream, uint32_t size, std::vector<SceneRecord>* records,
                      const SceneFormat& format)
{
    records->clear();
    SceneCursor in{stream, size, 0, false};
    in.u8();   // lead byte, not interpreted
    const uint32_t count = in.u8();
    if (in.overrun) return false;
    records->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        SceneRecord record;
        if (!readSceneRecord(format, in, record)) return false;
        records->push_back(record);
    }
    return true;
}

static bool inDirectory(const void* directory, const char* name)
{
    return findAsset(*static_cast<const AssetDirectory*>(directory), name) != nullptr;
}

bool scene::sceneRecordsWithinLimits(const std::vector<SceneRecord>& records, const AssetDirectory& textures,
                              const SceneFormat& format)
{
    if (records.size() > size_t(SceneMaxRecords)) return false;
    SceneCheckState state{};
    const SceneTextures names{inDirectory, &textures};
    for (const SceneRecord& r : records)
        if (!checkSceneRecordWith<false>(format, state, r, names, CheckLoad, nullptr)) return false;
    return true;
}
